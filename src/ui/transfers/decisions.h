// The user's answer to an incoming request, written to the engine that asked.
#pragma once

#include <string>

#include "ui/state/state_cell.h"

namespace ui {

// Writes the decision for the request key (a receive-service request or a pairing-code receive);
// only an undecided request is answered.
void respond_to_request(AppState& state, const std::string& key, bool accept);
// The receiving engine processed an acceptance and starts the payload transfer.
void activate_accepted_request(AppState& state, const std::string& key, AppWindow* main_window);
// Requests whose decision the engine did not confirm within 20 s are given up.
void expire_unconfirmed_receiver_decisions(AppState& state);

}  // namespace ui
