// The bookkeeping after the events of every tick: bounded task lists, silent LAN devices,
// unconfirmed decisions, cancelled children that do not end, reaping ended children, the toast and
// the archive of finished tasks, and a newer program installed under the running one.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ui/dispatch/poll_events.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/tasks/task_groups.h"
#include "ui/transfers/launch.h"
#include "ui/transfers/process_control.h"
#include "ui/transfers/receive_recovery.h"

namespace ui {
namespace {

using std::chrono::seconds;

constexpr size_t kTaskListLimit = 200;
constexpr uint64_t kLanSilenceMs = 35'000;
constexpr auto kForceStopRetry = seconds(1);
constexpr uint8_t kRoomCodeAttemptLimit = 5;
// How long the lines an exited child left in its pipe may take to arrive before it counts as
// ended all the same.
constexpr auto kOutputGrace = seconds(2);

// The oldest finished tasks go first: an unfinished one (a folder whose files are still coming)
// holds its group's state, and without it a running transfer would read as complete. The list
// keeps its storage: a large transfer adds thousands of rows between two passes, and a list cut
// to its bound would grow again from there each time.
void bound_task_list(std::vector<TransferTask>& tasks) {
  if (tasks.size() <= kTaskListLimit) return;
  size_t excess = tasks.size() - kTaskListLimit;
  auto kept = tasks.begin();
  for (auto it = tasks.begin(); it != tasks.end(); ++it) {
    if (excess > 0 && is_terminal_status(it->status)) {
      --excess;
      continue;
    }
    if (kept != it) *kept = std::move(*it);
    ++kept;
  }
  tasks.erase(kept, tasks.end());
  if (excess > 0) tasks.erase(tasks.begin(), tasks.begin() + std::ptrdiff_t(excess));
}

void clear_selection_of(AppState& state, const std::string& device_id) {
  if (state.selected_device == device_id) state.selected_device.clear();
}

void forget_silent_lan_devices(AppState& state) {
  uint64_t now = state.now_ms();
  for (auto it = state.lan_peers.begin(); it != state.lan_peers.end();) {
    const PeerDevice& peer = it->second;
    uint64_t silence = now > peer.last_seen_ms ? now - peer.last_seen_ms : 0;
    if (peer.ticket && silence > kLanSilenceMs) {
      clear_selection_of(state, it->first);
      it = state.lan_peers.erase(it);
    } else {
      ++it;
    }
  }
}

// A child that already ended needs no kill; a killed one is waited for, so that it can be reaped
// in the same tick.
bool force_stop(ChildProcess& child) {
  if (child.try_exit_code()) return true;
  return child.kill() && child.wait().has_value();
}

void force_stop_after_deadlines(AppState& state) {
  std::vector<std::string> due;
  for (const auto& [key, deadline] : state.cancel_deadlines)
    if (deadline <= state.now()) due.push_back(key);
  for (const auto& key : due) {
    state.cancel_deadlines.erase(key);
    auto process = state.processes.find(key);
    if (!state.cancel_requested.contains(key) || process == state.processes.end()) continue;
    if (force_stop(process->second.child)) {
      state.force_stopped.insert(key);
      state.closed_outputs.insert(key);
      auto kind = process_kind(key);
      std::string limit = kind == "recv" || kind == "lan-recv" ? "5" : "10";
      state.append_log(
          state.format("取消请求等待 {0} 秒仍未完成，已强制结束并归档传输任务：{1}", {limit, key}));
    } else {
      state.cancel_deadlines[key] = state.now() + kForceStopRetry;
      state.append_log(state.format("强制结束取消任务失败，将重试：{0}", {key}));
    }
  }
}

void receive_service_ended(AppState& state, const std::string& key,
                           std::optional<int> wait_status) {
  Wording engine_error;
  if (auto own = state.sessions.find(key); own != state.sessions.end())
    engine_error = own->second.last_error;
  std::vector<std::string> requests;
  for (const auto& [session_key, session] : state.sessions)
    if (session_key.starts_with("lan-recv:")) requests.push_back(session_key);
  for (const auto& request_key : requests) {
    std::erase_if(state.pending_requests, [&](const PendingRequest& request) {
      return request.session_key == request_key;
    });
    auto session = state.sessions.find(request_key);
    if (session == state.sessions.end()) continue;
    if (session->second.transfer_started())
      finish_receive_session(state, request_key, false);
    else
      state.sessions.erase(session);
  }
  state.lan_discovery.clear_ticket();
  state.remote_online = false;

  bool cancelling = state.cancel_requested.contains(key);
  auto own = state.sessions.find(key);
  bool failed = (cancelling && task_group_for_process(state, key, false)) ||
                (own != state.sessions.end() && !own->second.idle &&
                 (own->second.transfer_started() || cancelling));
  if (failed) {
    finish_receive_session(state, key, false);
  } else {
    state.sessions.erase(key);
    state.cancel_requested.erase(key);
    state.force_stopped.erase(key);
  }
  // The service is started again after a pause; the Receive page tells why it went down.
  state.status_text = state.receive_restart_after_stop
                          ? "正在重新连接身份码服务。"
                          : "身份码接收服务意外停止，稍后将自动重新启动。";
  receive_service_exited(state, std::move(engine_error), wait_status);
}

void room_host_ended(AppState& state, const std::string& key, int code) {
  bool code_taken = state.room_code_taken.contains(key);
  std::optional<uint8_t> attempt;
  if (auto it = state.room_code_attempts.find(key); it != state.room_code_attempts.end())
    attempt = it->second;
  state.claimed_rooms.erase(key);
  state.room_expiry.erase(key);
  state.room_code_taken.erase(key);
  state.room_code_attempts.erase(key);

  auto session = state.sessions.find(key);
  if (session != state.sessions.end() && session->second.plan_sent) {
    finish_send_session(state, key, code == 0 && session->second.batch_succeeded);
    remove_host_pairing_card(state, key);
    return;
  }
  remove_host_pairing_card(state, key);
  if (session != state.sessions.end()) {
    const TransferSession& room = session->second;
    if (room.closing)
      state.status_text = "发送配对已关闭";
    else if (!room.last_error.empty())
      state.status_text = room.last_error;
    else if (code == 0)
      state.status_text = "发送配对已关闭";
    else
      state.status_text = "创建发送配对失败，未给出原因。";
    state.sessions.erase(session);
  }
  if (code_taken && attempt && *attempt < kRoomCodeAttemptLimit) {
    uint8_t next = uint8_t(*attempt + 1);
    if (state.recreate_send_room)
      state.recreate_send_room(state, next);
    else
      create_random_send_room(state, next);
  }
}

void child_ended(AppState& state, const std::string& key, int code,
                 std::optional<int> wait_status) {
  state.processes.erase(key);
  state.closed_outputs.erase(key);
  state.exit_seen_at.erase(key);
  state.pending_code_receives.erase(key);
  state.cancelled_code_receives.erase(key);
  std::erase_if(state.pending_requests,
                [&](const PendingRequest& request) { return request.session_key == key; });
  state.append_log(fmt::format("--- {} 子进程已退出（{}）---", key, code));

  auto kind = process_kind(key);
  if (kind == "lan-recv")
    receive_service_ended(state, key, wait_status);
  else if (kind == "host")
    room_host_ended(state, key, code);
  else if (kind == "send")
    finish_send_session(state, key, code == 0);
  else if (kind == "recv")
    finish_receive_session(state, key, code == 0);
}

// A child whose exit status is ready is reaped once its output has ended, or a short while after
// its exit when the output stays open (a descendant holds the pipe, or no reader ever ran); any
// other is looked at again on the next tick.
void reap_ended_children(AppState& state) {
  struct Ended {
    std::string key;
    int code;
    std::optional<int> wait_status;
  };
  std::vector<Ended> ended;
  for (auto& [key, process] : state.processes) {
    auto code = process.child.try_exit_code();
    if (!code) continue;
    auto seen = state.exit_seen_at.try_emplace(key, state.now()).first->second;
    if (state.closed_outputs.contains(key) || state.now() - seen >= kOutputGrace) {
      auto status = process.child.wait_status();
      ui_lifecycle_log("child process exited; key=" + key +
                       "; pid=" + std::to_string(process.child.pid()) + "; " +
                       (status ? exit_description(*status) : std::string("status unknown")));
      ended.push_back({key, *code, status});
    }
  }
  for (const auto& end : ended) child_ended(state, end.key, end.code, end.wait_status);
}

void clear_expired_toast(AppState& state) {
  if (state.toast_until && *state.toast_until <= state.now()) {
    state.toast.clear();
    state.toast_until.reset();
  }
}

}  // namespace

void bound_task_lists(AppState& state) {
  bound_task_list(state.send_tasks);
  bound_task_list(state.receive_tasks);
}

bool periodic_work_pending(const AppState& state) {
  // A card moves its speed and time left, animates its icon and waits for its archive.
  if (!state.send_tasks.empty() || !state.receive_tasks.empty() || !state.archive_due.empty())
    return true;
  if (state.staging_upload_active || state.toast_until || !state.cancel_deadlines.empty() ||
      !state.exit_seen_at.empty() || state.shutting_down || state.receive_restart_pending ||
      state.receive_restart_after_stop || state.receive_recovery.due ||
      !state.pending_code_receives.empty())
    return true;
  for (const auto& request : state.pending_requests)
    if (request.decided_at) return true;
  // A transfer's child is reaped by the tick that finds it ended; the receive service's end
  // comes with the end of its output, which wakes the tick.
  for (const auto& [key, process] : state.processes)
    if (key != "lan-recv") return true;
  return false;
}

void run_periodic_work(AppWindow&, AppState& state) {
  bound_task_lists(state);
  forget_silent_lan_devices(state);
  expire_unconfirmed_receiver_decisions(state);
  force_stop_after_deadlines(state);
  reap_ended_children(state);
  clear_expired_toast(state);
  prune_archived_tasks(state);
  tell_of_newer_install(state);
}

}  // namespace ui
