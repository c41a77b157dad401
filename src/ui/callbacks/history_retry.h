// Sending a sent history record again: its content back into the send list, then the send to the
// same favourite or pairing-code room where that is safe; the History page's retry does it.
#pragma once

#include <string>

#include "ui/state/app_state.h"

namespace ui {

// Puts the record's content back into the send list and sends it again where that is safe.
void retry_history_record(AppState& state, AppWindow& window, const std::string& id);

}  // namespace ui
