// The user's answer to an incoming request, written to the engine that asked.
#pragma once

#include <string>

#include "ui/state/app_state.h"

namespace ui {

// Writes the decision for the request key (a receive-service request or a pairing-code receive).
void respond_to_request(AppState& state, const std::string& key, bool accept);
// The receiving engine processed an acceptance and starts the payload transfer.
void activate_accepted_request(AppState& state, const std::string& key, AppWindow* main_window);

}  // namespace ui
