// The reader of a request event's fields, shared by the event decoder and the engine's own
// conversion of its description.
#pragma once

#include <string_view>

#include "core/engine_events.h"

namespace engine::events {

// The fields of a request event line: a JSON object whose "description" is the description.
// False when the text is no JSON object.
bool read_request_fields(std::string_view json, RequestIncoming& out);

}  // namespace engine::events
