// RFC 3339 date-times as the feed's server time: checked and rewritten in one canonical form so the
// stored "since" text is the same whatever layout the server used.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace update {

// The same instant and offset written as "YYYY-MM-DDTHH:MM:SS[.f]±HH:MM" ("Z" becomes "+00:00";
// fractional seconds left out when zero, else with 3, 6 or 9 digits, the fewest that hold the
// value exactly); none when the text is not a valid RFC 3339 date-time.
std::optional<std::string> normalize_rfc3339(std::string_view text);

}  // namespace update
