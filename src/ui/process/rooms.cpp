#include "ui/process/rooms.h"

namespace ui {

// Pairing-code rooms come with the transfer tracking; no room is created before that.
void create_random_send_room(AppState&, uint8_t) {}

void remove_host_pairing_card(AppState&, const std::string&) {}

}  // namespace ui
