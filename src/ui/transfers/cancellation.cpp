#include "ui/transfers/cancellation.h"

#include <algorithm>

#include "ui/history/recorders.h"
#include "ui/tasks/task_groups.h"
#include "ui/transfers/completion.h"
#include "ui/transfers/launch.h"
#include "ui/transfers/rooms.h"

namespace ui {
namespace {

bool reads_commands(std::string_view kind) {
  return kind == "lan-recv" || kind == "recv" || kind == "send" || kind == "host";
}

bool input_open(const ManagedProcess& process) {
  return process.stdin && process.stdin->valid();
}

// The key whose child or session carries the group.
std::optional<std::string> key_of_group(const AppState& state, const std::string& group) {
  if (state.processes.contains(group)) return group;
  for (const auto& [key, session] : state.sessions)
    if (session.group == group) return key;
  return std::nullopt;
}

void cancel_request(AppState& state, const std::string& key, const std::string& group) {
  auto service = state.processes.find("lan-recv");
  if (service == state.processes.end() || !input_open(service->second)) return;
  std::string id = key.substr(kRequestPrefix.size());
  if (!write_child_input(service->second, "CANCEL\t" + id + "\n")) return;
  state.cancel_requested.insert(key);
  set_task_group_status(state, group, TaskStatus::Cancelling);
}

void cancel_child(AppState& state, const std::string& key, const std::string& group) {
  if (state.cancel_requested.contains(key)) return;
  auto kind = process_kind(key);
  if (kind == "host") remove_host_pairing_card(state, key);
  state.cancel_requested.insert(key);
  schedule_cancelled_transfer_fallback(state, key);
  set_task_group_status(state, group, TaskStatus::Cancelling);
  if (key == "lan-recv") {
    state.receive_restart_after_stop = true;
    state.lan_discovery.clear_ticket();
  }
  auto process = state.processes.find(key);
  bool told = reads_commands(kind) && input_open(process->second) &&
              write_child_input(process->second, "CANCEL\n");
  if (!told) stop_process(state, key);
  state.status_text = key == "lan-recv" ? "正在取消接收并重启局域网接收服务…" : "正在取消传输…";
  update_transfer_activity_status(state, key);
  state.append_log(state.format("请求取消传输任务：{}", {group}));
}

}  // namespace

void cancel_transfer_task(AppState& state, std::string_view group_view) {
  std::string group(group_view);
  if (state.staging_task_id == group && state.staging_cancel) {
    state.staging_cancel->store(true);
    set_task_group_status(state, group, TaskStatus::Cancelling);
    state.append_log(state.format("请求取消暂存发送任务：{}", {group}));
    return;
  }
  if (auto key = key_of_group(state, group)) {
    auto kind = process_kind(*key);
    if (key->starts_with(kRequestPrefix)) {
      cancel_request(state, *key, group);
    } else if (state.processes.contains(*key)) {
      cancel_child(state, *key, group);
    } else if (state.sessions.contains(*key)) {
      state.cancel_requested.insert(*key);
      if (kind == "send" || kind == "host")
        finish_send_session(state, *key, false);
      else if (kind == "recv" || kind == "lan-recv")
        finish_receive_session(state, *key, false);
    }
    return;
  }
  // Every task of the group has ended: its transfer finished (and was recorded) while the cancel
  // was on its way, and there is nothing left to cancel.
  if (!active_task_groups(state.send_tasks).contains(group) &&
      !active_task_groups(state.receive_tasks).contains(group))
    return;
  set_task_group_status(state, group, TaskStatus::Cancelled);
  bool sent = std::any_of(state.send_tasks.begin(), state.send_tasks.end(),
                          [&](const TransferTask& task) { return task.group == group; });
  append_task_group_history(state, group, sent, false, true, false, false, "已取消");
  schedule_task_archive(state, group);
}

void cancel_pending_receive(AppState& state, const std::string& key) {
  auto session = state.sessions.find(key);
  if (session == state.sessions.end() || !state.pending_code_receives.erase(key)) return;
  session->second.last_error = "已取消配对码接收";
  std::string group = session->second.group;
  std::erase_if(state.pending_requests,
                [&](const PendingRequest& request) { return request.session_key == key; });
  std::erase_if(state.receive_tasks, [&](const TransferTask& task) { return task.group == group; });
  state.cancelled_code_receives.insert(key);
  stop_process(state, key);
  state.status_text = "已取消配对码接收";
}

void schedule_cancelled_transfer_fallback(AppState& state, const std::string& key) {
  auto kind = process_kind(key);
  std::chrono::seconds delay;
  if (kind == "send" || kind == "host")
    delay = std::chrono::seconds(10);
  else if (kind == "recv" || kind == "lan-recv")
    delay = std::chrono::seconds(5);
  else
    return;
  state.cancel_deadlines.try_emplace(key, state.now() + delay);
}

}  // namespace ui
