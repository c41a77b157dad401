// The receive service and receives started with a typed pairing code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

void start_lan_receive_service(AppState& state, AppWindow* main_window);

}  // namespace ui
