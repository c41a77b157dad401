// The end of a session: final task states, history, notification, archive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

void finish_send_session(AppState& state, const std::string& key, bool success);
void finish_receive_session(AppState& state, const std::string& key, bool success);

}  // namespace ui
