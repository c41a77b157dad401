/*
 * Marks a group as cancelling, then asks the child process behind it to cancel, with a deadline
 * kept in the state.
 */
#include "ui/process/cancellation.h"

#include "ui/process/launch.h"
#include "ui/process/task_groups.h"

namespace ui {

void cancel_transfer_task(AppState& state, std::string_view group) {
  std::string key(group);
  set_task_group_status(state, group, "正在取消…");
  state.cancel_requested.insert(key);
  if (key.starts_with("lan-recv:")) {
    auto service = state.processes.find("lan-recv");
    // One receive service serves many requests, so the command names the request: "lan-recv:7"
    // sends "CANCEL", a tab and "7". The service itself gets no deadline.
    if (service != state.processes.end())
      write_child_input(service->second, "CANCEL\t" + key.substr(9) + "\n");
    return;
  }
  auto it = state.processes.find(key);
  if (it == state.processes.end()) return;
  if (!write_child_input(it->second, "CANCEL\n")) stop_process(state, key);
  auto kind = process_kind(key);
  // Receiving children get five seconds, others ten.
  auto delay =
      kind == "recv" || kind == "lan-recv" ? std::chrono::seconds(5) : std::chrono::seconds(10);
  state.cancel_deadlines[key] = state.now() + delay;
  if (key == "lan-recv") {
    state.receive_restart_after_stop = true;
    state.lan_discovery.clear_ticket();
  }
}

void schedule_cancelled_transfer_fallback(AppState&, const std::string&) {}

}  // namespace ui
