// The transfer-tasks window and the incoming-request window: showing, hiding, sliding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

void advance_task_window_animation(AppWindow& main_window, AppState& state);

}  // namespace ui
