// The transfer-tasks window and the incoming-request window: showing, hiding, sliding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

void advance_task_window_animation(AppWindow& main_window, AppState& state);

// Shows the transfer-tasks window beside the main window's tasks button and slides it in.
void show_transfer_task_window(AppWindow& main_window, AppState& state);

}  // namespace ui
