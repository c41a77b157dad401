#include "ui/children/children_shutdown.h"

#include <algorithm>

namespace ui {
namespace {

bool send_cancel(const std::string& key, ManagedProcess& process,
                 const std::vector<std::string>& receive_request_ids) {
  if (!process.stdin) return false;
  if (key != "lan-recv") return write_child_input(process, "CANCEL\n");
  bool written = std::all_of(
      receive_request_ids.begin(), receive_request_ids.end(),
      [&](const std::string& id) { return write_child_input(process, "CANCEL\t" + id + "\n"); });
  // With its input closed the service takes no new request and ends after the cancelled ones.
  process.stdin.reset();
  return written;
}

}  // namespace

std::chrono::steady_clock::time_point begin_children_shutdown(
    ProcessMap& processes, const ChildrenShutdownInputs& inputs,
    std::chrono::steady_clock::time_point now) {
  for (auto& [key, process] : processes) {
    bool busy = inputs.busy_keys.count(key) > 0;
    if (!busy || !send_cancel(key, process, inputs.receive_request_ids)) process.child.kill();
  }
  return now + kShutdownKillDelay;
}

bool advance_children_shutdown(ProcessMap& processes,
                               std::chrono::steady_clock::time_point deadline,
                               std::chrono::steady_clock::time_point now) {
  bool all_ended = poll_ended_children(processes).size() == processes.size();
  if (!all_ended && now < deadline) return false;
  for (auto& [key, process] : processes) process.child.kill();
  processes.clear();
  return true;
}

}  // namespace ui
