// Starting and stopping engine children under their process keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

// Kills the child of the key; the dispatcher reaps it later.
void stop_process(AppState& state, std::string_view key);

}  // namespace ui
