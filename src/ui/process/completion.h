// The end of a session: final task states, history, notification, archive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

void finish_send_session(AppState& state, const std::string& key, bool success);
void finish_receive_session(AppState& state, const std::string& key, bool success);

// Marks the group's live tasks as failed with the detail.
void set_task_group_failure(AppState& state, std::string_view group, const std::string& detail);
// Marks one receive task of the key's group as failed with the detail.
void mark_receive_task_failed(AppState& state, const std::string& key, uint64_t task_id,
                              const std::string& detail);

}  // namespace ui
