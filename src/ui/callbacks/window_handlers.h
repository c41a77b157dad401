// The callbacks of the transfer-tasks window and the incoming-request window: each acts on the
// state, releases it and publishes.
#pragma once

#include <string>

#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"

namespace ui {

// The incoming-request window's answer: the window hides, the decision is written and published.
void answer_incoming_request(const WeakWindow<AppWindow>& main_window,
                             const WeakWindow<IncomingRequestWindow>& request_window,
                             const SharedState& state, const std::string& key, bool accept);

void bind_transfer_task_window_callbacks(AppWindow& main_window, TransferTasksWindow& tasks_window,
                                         const SharedState& state);
void bind_incoming_request_window_callbacks(AppWindow& main_window,
                                            IncomingRequestWindow& request_window,
                                            const SharedState& state);

}  // namespace ui
