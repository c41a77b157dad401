// The end of a session: final task states, history, notification, archive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/desktop_services/system_notifications.h"
#include "ui/state/app_state.h"

namespace ui {

// The send or room of the key ended (cleanly or not): its tasks settle, it is recorded once, the
// status line, toast and notification tell the outcome and the group is scheduled to leave.
void finish_send_session(AppState& state, const std::string& key, bool success);
// The same for a pairing-code receive, the receive service or one of its requests.
void finish_receive_session(AppState& state, const std::string& key, bool success);

// A request of the receive service that failed before it could be offered to the user (its
// receive folder gone, say): it gets a failed card with the reason, a history record, a toast and
// a notification, as a failed transfer does.
void fail_unstarted_receive_request(AppState& state, const std::string& key, const Wording& reason);

// Marks the group's live tasks as failed with the detail.
void set_task_group_failure(AppState& state, std::string_view group, const Wording& detail);
// Marks one receive task as failed with the detail; the key's session remembers the detail.
void mark_receive_task_failed(AppState& state, const std::string& key, uint64_t task_id,
                              const Wording& detail);

// What the notification of a finished session tells.
TransferNotificationFacts transfer_notification_facts(const AppState& state,
                                                      const TransferSession& session, bool sent,
                                                      bool success, bool cancelled, bool declined);

}  // namespace ui
