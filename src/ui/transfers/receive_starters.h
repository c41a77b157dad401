// The receive service and receives started with a typed pairing code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

// Starts the receive service "lan-recv" unless it runs; a refusal or a failed start goes to the
// notice or the status line. Without a main window the Settings page is not copied first.
void start_lan_receive_service(AppState& state, AppWindow* main_window);

// A receive with the typed pairing code; false (with the reason in the notice) when refused.
bool start_receive(AppState& state, const std::string& code);

// Tells every receiving child whose input is open the new receive folder.
void update_running_receive_directories(AppState& state, const std::string& folder);

}  // namespace ui
