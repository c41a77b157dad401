// Starting a send of the send list and the Send page's text to the selected device.
#pragma once

#include <string>

#include "ui/state/app_state.h"

namespace ui {

// True when the transfer was started; false after a refusal, with its reason in the notice.
bool start_send(AppState& state, const std::string& text);

}  // namespace ui
