#include "ui/process/process_control.h"

#include "ui/process/task_groups.h"

namespace ui {
namespace {

// The process key behind a task group.
std::string process_key_of_group(const AppState&, std::string_view group) {
  return std::string(group);
}

}  // namespace

void stop_process(AppState& state, std::string_view key) {
  auto it = state.processes.find(std::string(key));
  if (it == state.processes.end()) return;
  it->second.child.kill();
}

// Progress lines are read by the transfer tracking, which comes with the transfers themselves;
// until then a child's lines only reach the in-app log.
void parse_line(AppState&, const std::string&, const std::string&, AppWindow*) {}

void cancel_transfer_task(AppState& state, std::string_view group) {
  std::string key = process_key_of_group(state, group);
  set_task_group_status(state, group, "正在取消…");
  state.cancel_requested.insert(key);
  if (key.starts_with("lan-recv:")) {
    auto service = state.processes.find("lan-recv");
    if (service != state.processes.end())
      write_child_input(service->second, "CANCEL\t" + key.substr(9) + "\n");
    return;
  }
  auto it = state.processes.find(key);
  if (it == state.processes.end()) return;
  if (!write_child_input(it->second, "CANCEL\n")) stop_process(state, key);
  auto kind = process_kind(key);
  auto delay =
      kind == "recv" || kind == "lan-recv" ? std::chrono::seconds(5) : std::chrono::seconds(10);
  state.cancel_deadlines[key] = state.now() + delay;
  if (key == "lan-recv") {
    state.receive_restart_after_stop = true;
    state.lan_discovery.clear_ticket();
  }
}

// Ending a session's tasks, history and notification comes with the transfer tracking; until
// then a finished session is only forgotten.
void finish_send_session(AppState& state, const std::string& key, bool) {
  state.sessions.erase(key);
}

void finish_receive_session(AppState& state, const std::string& key, bool) {
  state.sessions.erase(key);
}

// Pairing-code rooms come with the transfer tracking; no room is created before that.
void create_random_send_room(AppState&, uint8_t) {}

// The receive-service child comes with the transfer tracking, which reads its lines.
void start_lan_receive_service(AppState&, AppWindow*) {}

void refresh_transfer_speeds(AppState&) {}

void advance_task_window_animation(AppWindow&, AppState&) {}

}  // namespace ui
