// Cancelling transfers: the cancel command, its fallback and what the tasks show meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

// The session key prefix of a request that the receive service handles.
inline constexpr std::string_view kRequestPrefix = "lan-recv:";

// Cancels the group's transfer as the user's cancel does: its unfinished tasks turn
// to cancelling, the child is told to cancel (stopped when that fails) and gets a deadline; a group
// with nothing running any more is settled as cancelled at once.
void cancel_transfer_task(AppState& state, std::string_view group);

// A pairing-code receive that still waits for its request stops and leaves the lists at once.
void cancel_pending_receive(AppState& state, const std::string& key);

// Arms the deadline after which a cancelled child that has not ended is stopped; an armed one
// stays.
void schedule_cancelled_transfer_fallback(AppState& state, const std::string& key);

}  // namespace ui
