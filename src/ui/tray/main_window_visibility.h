// Hiding the main window to the menu bar and showing it again. Neither fails: what the toolkit
// refuses is only logged.
#pragma once

#include <functional>

#include "ui/values/callbacks.h"
#include "ui/windows/window_object.h"

namespace ui {

// Stores the window's geometry (`persist_geometry`), then hides it; `main_window_hidden` becomes
// true when the hide went through.
void hide_main_window_to_tray(WindowObject& main_window, bool& main_window_hidden,
                              const std::function<void()>& persist_geometry, const LogLine& log);

// Un-minimises the window and, when it has a native window, maps it, raises it and asks for the
// keyboard focus; tells whether the native window was there.
bool bring_window_forward(WindowObject& window);

// Shows the window un-minimised and gives it the keyboard focus; `main_window_hidden` becomes
// false when either the show or the native window went through.
void show_main_window(WindowObject& main_window, bool& main_window_hidden, const LogLine& log);

}  // namespace ui
