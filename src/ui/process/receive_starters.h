// The receive service and receives started with a typed pairing code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

void start_lan_receive_service(AppState& state, AppWindow* main_window);

// A receive with the typed pairing code; false (with the reason in the notice) when refused.
bool start_receive(AppState& state, const std::string& code);

}  // namespace ui
