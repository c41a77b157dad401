// The Settings page's values into the settings map, the settings that act at once inside the state,
// and the custom relay list with its two callbacks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/state/app_state.h"

namespace ui {

// Copies the page into the settings, updates LAN discovery's identity and switch, asks for the
// enhanced-discovery firewall rule when that switch changed, and saves. Restarts nothing.
void persist_settings_from_ui(AppState& state, AppWindow& main_window);

// The handler bodies of the relay list's add and remove callbacks.
void add_custom_relay(AppState& state, AppWindow& main_window, std::string_view typed);
void remove_custom_relay(AppState& state, AppWindow& main_window, int32_t index);

// Stores the list under the three relay keys, shows it in the relay rows and saves.
void save_custom_relay_list(AppState& state, std::vector<std::string> relays);

}  // namespace ui
