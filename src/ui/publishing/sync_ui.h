// Publishing the state into the windows: every value whose source exists, on every refresh.
#pragma once

#include <cstdint>

#include "ui/state/state_cell.h"

namespace ui {

void sync_ui(AppWindow& main_window, AppState& state);

// The bytes relayed by the running children together, saturating.
uint64_t relay_traffic_total(const AppState& state);

// After a handler changed the state and released it: publishes at once instead of at the next
// tick. Does nothing when the window is gone or the state is borrowed elsewhere.
void refresh(const WeakWindow<AppWindow>& main_window, const SharedState& state);

}  // namespace ui
