// Identity codes, pairing codes and device names: their checks and the identity changes the
// service can force on this device.
#pragma once

#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

// Trimmed: not empty, at most 64 characters, no control character.
bool is_valid_device_name(std::string_view name);
// Exactly 10 bytes, each A–Z or 0–9.
bool is_valid_identity_code(std::string_view code);
// 10 characters of A–Z and 2–9 without I, O, 0 and 1.
std::string new_identity_code();
// ASCII letters upper-cased, everything but A–Z and 0–9 dropped.
std::string normalize_pairing_code(std::string_view text);
// The announced name trimmed; "设备 " and the first 6 characters of the id when it is empty or a
// default name.
std::string display_peer_name(std::string_view announced, std::string_view device_id);

// The service says the code is taken: a new code, no token, and the receive service restarted.
void regenerate_occupied_identity_code(AppState& state, AppWindow* main_window);
// The code belongs to another machine: a new device name, no code or token, a new secret.
void reset_cloned_device_identity(AppState& state, AppWindow* main_window);

}  // namespace ui
