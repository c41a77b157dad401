// When finished task groups leave the lists, and the rates the running tasks show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

void refresh_transfer_speeds(AppState& state);

// The task's rate starts again from nothing.
void reset_task_speed(TransferTask& task, Instant now);
void reset_transfer_task_speeds(AppState& state, std::string_view group);
void update_sender_batch_progress_speed(AppState& state, const std::string& key, uint64_t bytes);
// A group whose tasks all ended gets its archive time.
void schedule_failed_task_archive_if_terminal(AppState& state, std::string_view group);

}  // namespace ui
