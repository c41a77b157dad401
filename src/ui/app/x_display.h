// Whether the X server that DISPLAY names answers, asked before the UI toolkit starts: its X11
// plugin ends the process abnormally when it cannot connect.
#pragma once

#include <optional>
#include <string>

#include "ui/app/display_check.h"

namespace ui {

// The error text when the window-system plugins that may be chosen come down to X11 and its
// display cannot be opened (no server there, one that refuses this client, or a DISPLAY that names
// no display); none when the toolkit can start.
std::optional<std::string> unreachable_x_display(const DisplayEnvironment& env);

}  // namespace ui
