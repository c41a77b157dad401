/*
 * The five functions here have empty bodies, so calling them leaves the state, its tasks and their
 * rates unchanged.
 */
#include "ui/process/archive_speeds.h"

namespace ui {

void refresh_transfer_speeds(AppState&) {}

void reset_task_speed(TransferTask&, Instant) {}

void reset_transfer_task_speeds(AppState&, std::string_view) {}

void update_sender_batch_progress_speed(AppState&, const std::string&, uint64_t) {}

void schedule_failed_task_archive_if_terminal(AppState&, std::string_view) {}

}  // namespace ui
