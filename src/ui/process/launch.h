// Starting and stopping engine children under their process keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/state/app_state.h"

namespace ui {

// Kills the child of the key; the dispatcher reaps it later.
void stop_process(AppState& state, std::string_view key);

// Starts the engine child for the key with the arguments and registers it; false (with the
// reason in the notice) when it could not be started.
bool launch_core(AppState& state, const std::string& key, std::vector<std::string> args,
                 const std::string& label);

}  // namespace ui
