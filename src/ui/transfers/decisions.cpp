/*
 * Carries the user's answer to the child that asked and follows the request until the engine
 * confirms it or time runs out. An answer marks the request accepted or declined and stamps the
 * time. Activation then takes the request off the pending list and turns it into a receive task,
 * while expiry drops answered requests that stayed pending too long and cancels their transfer.
 * All three find their request in state.pending_requests by session key. Expiry sets no timer of
 * its own, so it has to be called repeatedly.
 */
#include "ui/transfers/decisions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "ui/localisation/localisation.h"
#include "ui/tasks/task_rows.h"
#include "ui/transfers/cancellation.h"
#include "ui/transfers/launch.h"
#include "ui/transfers/window_control.h"
#include "ui/tray/shell_actions.h"
#include "ui/windows/windows.h"

namespace ui {
namespace {

constexpr auto kConfirmTime = std::chrono::seconds(20);

// The pointer leads into the pending list itself, so it holds only until that list is next
// changed.
PendingRequest* request_of(AppState& state, const std::string& key) {
  auto it = std::find_if(state.pending_requests.begin(), state.pending_requests.end(),
                         [&](const PendingRequest& request) { return request.session_key == key; });
  return it == state.pending_requests.end() ? nullptr : &*it;
}

}  // namespace

void respond_to_request(AppState& state, const std::string& key, bool accept) {
  PendingRequest* request = request_of(state, key);
  // A second click finds the request already decided and writes nothing, so the engine reads one
  // answer per request.
  if (!request || request->decision != PendingRequest::kUndecided) return;
  std::string word = accept ? "ACCEPT" : "DECLINE";
  std::string line, child;
  // Requests of the receive service share one child, so the line must name the request: the prefix
  // followed by "7" gives "ACCEPT\t7\n". A pairing-code child is found under the key itself and
  // gets the bare word.
  if (key.starts_with(kRequestPrefix)) {
    line = word + "\t" + key.substr(kRequestPrefix.size()) + "\n";
    child = "lan-recv";
  } else {
    line = word + "\n";
    child = key;
  }
  auto process = state.processes.find(child);
  if (process == state.processes.end() || !process->second.stdin ||
      !process->second.stdin->valid()) {
    state.notice = "接收服务已退出，无法回应请求。";
    return;
  }
  if (!write_child_input(process->second, line)) {
    state.notice =
        Wording::sentence("无法回应接收请求：{0}", {Wording::verbatim(std::strerror(errno))});
    return;
  }
  // Set only after the write succeeded: a failed write leaves the request undecided, so it can be
  // answered again and does not expire.
  request->decision = accept ? PendingRequest::kAccepted : PendingRequest::kDeclined;
  request->decided_at = state.now();
  state.status_text = accept ? "正在接受请求…" : "正在拒绝请求…";
}

void activate_accepted_request(AppState& state, const std::string& key, AppWindow* main_window) {
  PendingRequest* pending = request_of(state, key);
  if (!pending) return;
  // Taken, not copied: it holds the request's folders.
  PendingRequest request = std::move(*pending);
  // The pointer's distance from the start of the list is the index to erase. From here on only the
  // moved-out request may be used, as the pointer no longer leads to it.
  state.pending_requests.erase(state.pending_requests.begin() +
                               (pending - state.pending_requests.data()));

  std::string group = key;
  TransferRoute method = TransferRoute::Direct;
  std::optional<uint64_t> id;
  auto session = state.sessions.find(key);
  if (session != state.sessions.end()) {
    group = session->second.group;
    method = session->second.method;
    // The session's placeholder card is reused only if it still exists in the same group;
    // otherwise a new id is drawn below.
    if (auto placeholder = session->second.task_id)
      for (const auto& task : state.receive_tasks)
        if (task.id == *placeholder && task.group == group) id = *placeholder;
  }
  if (!id) id = state.zori_task_id++;
  if (session != state.sessions.end()) {
    session->second.accepted = true;
    session->second.partner = request.peer;
    session->second.task_id = *id;
  }

  std::string title = from_peer_title(request.peer);
  auto task = std::find_if(state.receive_tasks.begin(), state.receive_tasks.end(),
                           [&](const TransferTask& t) { return t.id == *id; });
  if (task != state.receive_tasks.end()) {
    task->title = title;
    task->status = TaskStatus::AcceptedAwaitingFiles;
    task->partner = request.peer;
    task->method = method;
  } else {
    TransferTask created;
    created.group = group;
    created.title = title;
    created.throughput = throughput::ThroughputWindow::started_at(state.now());
    created.status = TaskStatus::AcceptedAwaitingFiles;
    created.method = method;
    created.partner = request.peer;
    created.id = *id;
    created.started_at_ms = state.now_ms();
    created.kind = ContentKind::File;
    state.receive_tasks.push_back(std::move(created));
  }
  state.status_text = Wording::sentence("已接受来自 {0} 的请求，等待接收文件", {request.peer});
  state.notice.clear();

  if (!main_window) return;
  if (state.main_window_hidden || main_window->window()->windowState() & Qt::WindowMinimized)
    show_main_window(*main_window, state);
  show_transfer_task_window(*main_window, state);
}

void expire_unconfirmed_receiver_decisions(AppState& state) {
  // Keys are gathered first because the second loop erases from the list this one walks. A request
  // answered at 100 s is kept at 119 s and given up at 120 s.
  std::vector<std::string> expired;
  for (const auto& request : state.pending_requests)
    if (request.decision != PendingRequest::kUndecided && request.decided_at &&
        state.now() - *request.decided_at >= kConfirmTime)
      expired.push_back(request.session_key);
  for (const auto& key : expired) {
    std::erase_if(state.pending_requests,
                  [&](const PendingRequest& request) { return request.session_key == key; });
    if (auto session = state.sessions.find(key); session != state.sessions.end())
      cancel_transfer_task(state, session->second.group.empty() ? key : session->second.group);
    else
      stop_process(state, key);
    state.notice = "接收服务未确认操作，这次接收已取消，请重试。";
  }
}

}  // namespace ui
