// The transfer-tasks window: showing, hiding and sliding it out of the main window's tasks
// button and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/state_cell.h"
#include "ui/windows/task_window_animation.h"

namespace ui {

// Shows the transfer-tasks window: it grows out of the main window's tasks button to its place.
void show_transfer_task_window(AppWindow& main_window, AppState& state);
// Shows it as above and gives it the keyboard: opened by keys, it is used and closed by keys.
void open_transfer_task_window_with_keyboard(AppWindow& main_window, AppState& state);
// Starts shrinking the window back into the tasks button; when it held the keyboard, the keyboard
// goes back to the main window.
void begin_task_window_hide_animation(AppWindow& main_window, TransferTasksWindow& tasks_window,
                                      AppState& state);
// One frame of the running slide, on every 16 ms tick.
void advance_task_window_animation(AppWindow& main_window, AppState& state);

// The tasks button's point on the screen.
WindowPoint task_window_button_anchor(AppWindow& main_window);
// Keeps the tasks window above the main window and moving with it.
void configure_task_window_owner(AppWindow& main_window, TransferTasksWindow& tasks_window);
// 1 × 1 while sliding, so that the window can reach the button's 2 × 2 box; else 640 × 360.
void set_task_window_animation_constraints(TransferTasksWindow& tasks_window, bool animating);

}  // namespace ui
