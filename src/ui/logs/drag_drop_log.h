// The drag-and-drop diagnostic log, "logs/kavri-zori-ui-dragdrop.log" of the data folder. Its
// messages carry kinds, counts and flags only, never paths or file names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ui {

// Local time, " [drag-drop] " and the message, without a line end.
std::string drag_drop_log_line(std::string_view message);
// Appends the line to the log, creating the "logs" folder first; never fails.
void append_drag_drop_log_file(const std::filesystem::path& data_dir, std::string_view line);

}  // namespace ui
