// Pairing-code rooms hosted by this device.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

// A new pairing-code room with a fresh random code.
void create_random_send_room(AppState& state, uint8_t attempt);

// Forgets the room's expiry and removes its pairing-code card (and the selection of it).
void remove_host_pairing_card(AppState& state, const std::string& key);

}  // namespace ui
