// The identity changes the service can force on this device: a new identity code, or a new device
// identity altogether, with the receive service restarted under it.
#pragma once

#include "ui/state/app_state.h"

namespace ui {

// The service says the code is taken: a new code, no token, and the receive service restarted.
void regenerate_occupied_identity_code(AppState& state, AppWindow* main_window);
// The code belongs to another machine: a new device name, no code or token, a new secret.
void reset_cloned_device_identity(AppState& state, AppWindow* main_window);

}  // namespace ui
