// JSON reading for outside input whose objects must not name a key twice at any depth (the
// library's own parser keeps the last value silently).
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "util/error.h"

namespace util {

// Exactly one JSON value with optional white space around it; a key given twice in any object is
// refused as "duplicate field `{key}`".
Result<nlohmann::json> parse_json_unique_keys(std::string_view text);

}  // namespace util
