// Whether the desktop application has a display to open its windows on, decided before the UI
// toolkit starts: a window-system plugin that finds none ends the process abnormally.
#pragma once

#include <optional>
#include <string>

namespace ui {

// The environment variables that decide it; none where a variable is unset.
struct DisplayEnvironment {
  std::optional<std::string> display;          // DISPLAY
  std::optional<std::string> wayland_display;  // WAYLAND_DISPLAY
  std::optional<std::string> qpa_platform;     // QT_QPA_PLATFORM
};

DisplayEnvironment display_environment();

// A variable that is set to a text other than the empty one.
inline bool is_named(const std::optional<std::string>& value) {
  return value && !value->empty();
}

// The error text when every window-system plugin that may be chosen needs a display and none is
// named; none when the desktop application can start.
std::optional<std::string> missing_display(const DisplayEnvironment& env);

}  // namespace ui
