// How the desktop writes byte counts and file names for display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// "{} B" below 1024, else one decimal and KB, MB, GB or TB.
std::string format_bytes(uint64_t count);
// Control and bidirectional format characters each written as "\u{XXXX}".
std::string safe_display_filename(std::string_view name);

}  // namespace ui
