// When finished task groups leave the lists, and the rates the running tasks show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

// Every task that moves data ticks its rate window and shows its rate.
void refresh_transfer_speeds(AppState& state);

// The task's rate starts again from nothing.
void reset_task_speed(TransferTask& task, Instant now);
void reset_transfer_task_speeds(AppState& state, std::string_view group);
// Records an item's cumulative count `done` of `total` and returns its rate. The first count of
// an item not yet at its end is where this transfer began, not bytes it moved: an item resumed
// from a partial file starts at what was already on disk. The session keeps that amount.
double sample_task_progress(TransferTask& task, uint64_t done, uint64_t total, Instant now,
                            TransferSession* session);
// The sender's batch byte count, less the items already done, is the current item's progress; a
// count behind that item or behind its own progress leaves it as it is.
void update_sender_batch_progress_speed(AppState& state, const std::string& key, uint64_t bytes);
// A group whose tasks all ended, one of them failed, gets its archive time.
void schedule_failed_task_archive_if_terminal(AppState& state, std::string_view group);
// A new send first removes earlier sends that are scheduled to leave and all completed.
void discard_archived_successful_send_tasks(AppState& state);
// The groups whose archive time has come leave both lists.
void prune_archived_tasks(AppState& state);

}  // namespace ui
