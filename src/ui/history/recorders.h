// What a finished or progressing transfer leaves in the history.
#pragma once

#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

// The history records of a finished receive, built from its session.
void append_receive_history(AppState& state, const std::string& key, bool success, bool cancelled);
// Finishes the task rows of a group and records the group in the history.
void append_task_group_history(AppState& state, std::string_view group, bool sent, bool success,
                               bool cancelled, bool declined, bool peer_cancelled,
                               const std::string& message);
// One received item of a "saved item:" line, in the receive session and its task.
void record_received(AppState& state, const std::string& key, const std::string& kind,
                     const std::string& manifest_path, const std::string& destination);

}  // namespace ui
