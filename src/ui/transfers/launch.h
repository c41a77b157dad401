// Starting and stopping engine children under their process keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/children/child_start.h"
#include "ui/state/app_state.h"

namespace ui {

// The variables added for a child of the key's kind, from the settings as they are now.
Environment child_environment(const AppState& state, std::string_view kind);

// Starts the engine child for the key with the arguments and registers it; false (with the
// reason in the notice) when it could not be started.
bool launch_core(AppState& state, const std::string& key, std::vector<std::string> args,
                 const std::string& label);

// Once a newer program has been installed at the path the desktop was started from (a package
// upgrade), says so once in the notice: the children stay this build until the desktop restarts.
// Looks at the path at most every few seconds.
void tell_of_newer_install(AppState& state);

// A host whose room has not been handed a plan is asked to close it ("QUIT"); any other child is
// killed, and the dispatcher reaps it later. Stopping the receive service withdraws the LAN ticket.
void stop_process(AppState& state, std::string_view key);

}  // namespace ui
