// What kind of failure ended a transfer, as the engine that made the error named it.
#pragma once

#include "core/engine_events.h"

namespace ui {

using FailureKind = engine::events::FailureKind;

}  // namespace ui
