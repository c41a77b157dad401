// Cancelling transfers: the cancel command, its fallback and what the tasks show meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

// Cancels the group's transfer as the user's cancel does: its unfinished tasks show
// "正在取消…", the child is told to cancel (stopped when that fails) and gets a deadline.
void cancel_transfer_task(AppState& state, std::string_view group);

// Arms the deadline after which a cancelled child that has not ended is stopped.
void schedule_cancelled_transfer_fallback(AppState& state, const std::string& key);

}  // namespace ui
