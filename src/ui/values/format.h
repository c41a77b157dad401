// How the desktop writes byte counts, times and file names for display; the same in every
// language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// "{} B" below 1024, else one decimal and KB, MB, GB or TB.
std::string format_bytes(uint64_t count);
// Local time of the instant (milliseconds since the Unix epoch) as "%Y-%m-%d %H:%M" or "%H:%M";
// an instant the calendar cannot hold shows the current local time.
std::string format_timestamp(int64_t millis, bool with_date);
// Control and bidirectional format characters each written as "\u{XXXX}" (at least four
// upper-case hex digits).
std::string safe_display_filename(std::string_view name);

}  // namespace ui
