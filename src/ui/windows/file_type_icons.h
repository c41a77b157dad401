// The icon the desktop's icon theme gives a file's type, for send-list, task and history rows.
#pragma once

#include <QImage>

#include <optional>
#include <string>

namespace ui {

// The theme's icon for the MIME type of `path` (a folder's icon when `is_directory`), drawn at
// `size` pixels; none without a running GUI application or when the theme has no such icon.
std::optional<QImage> theme_file_type_icon(const std::string& path, bool is_directory,
                                           int size = 32);

}  // namespace ui
