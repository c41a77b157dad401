// Pairing-code rooms hosted by this device.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

// The session of a child known by a pairing code (a hosted room or a typed code): its own group,
// the code and the partner "配对码 {}".
TransferSession pairing_code_session(const std::string& key, const std::string& code);

// Eight characters of "ABCDEFGHJKLMNPQRSTUVWXYZ23456789" from the system's random source.
std::string new_room_code();

// A new pairing-code room with a fresh random code: its session, its card (selected as the send
// target) and its host child; or a refusal in the notice.
void create_random_send_room(AppState& state, uint8_t attempt);

// Forgets the room's expiry and removes its pairing-code card (and the selection of it).
void remove_host_pairing_card(AppState& state, const std::string& key);

}  // namespace ui
