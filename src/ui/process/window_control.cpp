#include "ui/process/window_control.h"

namespace ui {

void advance_task_window_animation(AppWindow&, AppState&) {}

}  // namespace ui
