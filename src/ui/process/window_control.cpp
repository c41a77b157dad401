#include "ui/process/window_control.h"

namespace ui {

void advance_task_window_animation(AppWindow&, AppState&) {}

void show_transfer_task_window(AppWindow&, AppState&) {}

}  // namespace ui
