// The engine children's part of the desktop's orderly shutdown: busy children are told to
// cancel, the others are killed at once, and whatever still runs when the deadline passes is
// killed too.
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "ui/children/managed_process.h"

namespace ui {

inline constexpr std::chrono::seconds kShutdownKillDelay{2};

struct ChildrenShutdownInputs {
  std::set<std::string> busy_keys;
  // The requests the receive service is running; its bare "CANCEL" would be ignored.
  std::vector<std::string> receive_request_ids;
};

// Busy children with an open input get their cancel ("CANCEL\t<id>" per request and then the
// closed input for "lan-recv", "CANCEL" for the others) and keep running; every other child, and
// one whose write failed, is killed. Returns the instant after which the rest is killed.
std::chrono::steady_clock::time_point begin_children_shutdown(
    ProcessMap& processes, const ChildrenShutdownInputs& inputs,
    std::chrono::steady_clock::time_point now);

// True once every child has ended or the deadline has passed; then the remaining children are
// killed and the map is emptied. Never blocks.
bool advance_children_shutdown(ProcessMap& processes,
                               std::chrono::steady_clock::time_point deadline,
                               std::chrono::steady_clock::time_point now);

}  // namespace ui
