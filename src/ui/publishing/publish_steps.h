// The steps of one publishing pass that are not a page's: window-wide values, the receive side
// and the incoming-request window, the Settings values that follow the state, and the
// transfer-tasks window's models. `sync_ui` calls them in its fixed order; `language` is the
// resolved UI language of the pass.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>

#include "ui/state/app_state.h"
#include "ui/windows/windows.h"

namespace ui {

// A count as the windows take it: at most the largest 32-bit signed value.
inline int clamped_count(size_t count) {
  return static_cast<int>(std::min<size_t>(count, INT_MAX));
}

// The send and receive badges.
void publish_badges(AppWindow& window, AppState& state, const std::string& language);
// The task count and the failed and any-task flags.
void publish_task_counts(AppWindow& window, AppState& state, const std::string& language);
// The palette and counts copied into the transfer-tasks and quit windows.
void publish_secondary_windows(AppWindow& window, AppState& state, const std::string& language);
// The footer of pending requests and running receives.
void publish_request_footer(AppWindow& window, AppState& state, const std::string& language);
// The status line.
void publish_status_line(AppWindow& window, AppState& state, const std::string& language);
// The notice and the toast.
void publish_notice_and_toast(AppWindow& window, AppState& state, const std::string& language);

// The incoming-request window: the oldest undecided request, popped up over the main window.
void publish_request_window(AppWindow& window, AppState& state, const std::string& language);
// The last received text.
void publish_received_text(AppWindow& window, AppState& state, const std::string& language);
// The pending-request rows.
void publish_request_rows(AppWindow& window, AppState& state, const std::string& language);
// Whether the receive service and the remote receiving run.
void publish_receive_service(AppWindow& window, AppState& state, const std::string& language);

// Connection mode, relay traffic and the discovery switches.
void publish_connection_settings(AppWindow& window, AppState& state, const std::string& language);
void publish_close_action(AppWindow& window, AppState& state, const std::string& language);
void publish_remote_receive_code(AppWindow& window, AppState& state, const std::string& language);

// The transfer-tasks window's cards and item lines.
void publish_task_models(AppWindow& window, AppState& state, const std::string& language);

// The summary of an incoming request as its window and its row show it.
std::string request_summary(const std::string& language, const PendingRequest& request);

}  // namespace ui
