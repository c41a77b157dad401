/*
 * Finds tasks by id or group and applies status changes to a whole group. A group is just a string
 * shared by its tasks and sessions, so these functions scan the send and receive lists in AppState
 * and compare names. set_task_group_status ties the steps together: it records a cancellation,
 * rewrites the unfinished tasks, passes the text to the sessions and then lets archiving be
 * scheduled. Archiving works through due times in archive_due, while cancelling_task_groups spares
 * later cancellation checks a scan.
 */
#include "ui/tasks/task_groups.h"

#include <algorithm>

#include "ui/tasks/archive_speeds.h"
#include "ui/tasks/task_rows.h"

namespace ui {
namespace {

// The ":" test keeps keys apart that merely share a beginning: "lan-recv:7" matches the key
// "lan-recv", but "lan-recv2" does not.
bool starts_with_key(std::string_view group, std::string_view key) {
  return group == key || (group.size() > key.size() && group.substr(0, key.size()) == key &&
                          group[key.size()] == ':');
}

std::string_view kind_of(std::string_view key) {
  return process_kind(key);
}

}  // namespace

TransferTask* task_with_id(std::vector<TransferTask>& tasks, uint64_t id) {
  auto found = std::find_if(tasks.rbegin(), tasks.rend(),
                            [&](const TransferTask& task) { return task.id == id; });
  // The pointer refers into the vector, so it must not be kept across an insertion or removal
  // there.
  return found == tasks.rend() ? nullptr : &*found;
}

std::unordered_set<std::string> active_task_groups(const std::vector<TransferTask>& tasks) {
  std::unordered_set<std::string> groups;
  for (const auto& task : tasks)
    if (!is_terminal_status(task.status)) groups.insert(task.group);
  return groups;
}

std::optional<std::string> task_group_for_process(const AppState& state, std::string_view key,
                                                  bool sender_side) {
  if (auto it = state.sessions.find(std::string(key));
      it != state.sessions.end() && !it->second.group.empty())
    return it->second.group;
  const auto& tasks = sender_side ? state.send_tasks : state.receive_tasks;
  // The newest task's group; of equal times the later in the list.
  const TransferTask* newest = nullptr;
  // ">=" lets a later row replace an earlier one with the same start time.
  for (const auto& task : tasks)
    if (starts_with_key(task.group, key) &&
        (!newest || task.started_at_ms >= newest->started_at_ms))
      newest = &task;
  if (!newest) return std::nullopt;
  return newest->group;
}

void set_task_group_status(AppState& state, std::string_view group, TaskStatus status) {
  note_task_group_status(state, group, status);
  for (auto* tasks : {&state.send_tasks, &state.receive_tasks})
    for (auto& task : *tasks)
      if (task.group == group && !is_terminal_status(task.status)) {
        // Tasks that already ended keep their result, so a file completed before its group was
        // cancelled still counts as complete.
        task.status = status;
        reset_task_speed(task, state.now());
      }
  set_transfer_activity_status(state, group, status_text(status));
  schedule_failed_task_archive_if_terminal(state, group);
}

void schedule_task_archive(AppState& state, std::string_view group) {
  bool cancelled = false;
  for (const auto* tasks : {&state.send_tasks, &state.receive_tasks})
    for (const auto& task : *tasks)
      if (task.group == group && task.status == TaskStatus::Cancelled) cancelled = true;
  std::string key(group);
  if (cancelled)
    state.archive_due[key] = state.now();
  else
    state.archive_due.try_emplace(key, state.now() + std::chrono::seconds(5));
}

void keep_finished_session(AppState& state, TransferSession session) {
  if (session.group.empty()) return;
  session.ended_at_ms = state.now_ms();
  session.progress_task_id.reset();
  session.task_id.reset();
  // std::move is only a cast here, so session.group is still intact when it is used as the map
  // key. A later session of the same group replaces the earlier one.
  state.finished_sessions[session.group] = std::move(session);
}

bool lan_receiver_busy(const AppState& state) {
  for (const auto& request : state.pending_requests)
    if (request.session_key == "lan-recv" || request.session_key.starts_with("lan-recv:"))
      return true;
  // A receive session that is merely open does not count as busy; its transfer must have started.
  for (const auto& [key, session] : state.sessions)
    if ((key == "lan-recv" || key.starts_with("lan-recv:")) && session.transfer_started())
      return true;
  return false;
}

void update_transfer_activity_status(AppState& state, std::string_view key) {
  Wording text = state.status_text;
  auto kind = kind_of(key);
  // The kind of the key picks the list to search: "send" and "host" use the send list, any other
  // kind the receive list.
  bool sender = kind == "send" || kind == "host";
  auto group = task_group_for_process(state, key, sender);
  if (!group) return;
  set_transfer_activity_status(state, *group, text);
}

void note_task_group_status(AppState& state, std::string_view group, TaskStatus status) {
  if (is_cancelled_or_cancelling(status)) state.cancelling_task_groups.emplace(group);
}

bool task_group_was_cancelled_or_is_cancelling(const AppState& state, std::string_view group) {
  // The set is only a quick filter. A noted group may have no task in such a status yet, so the
  // tasks themselves decide.
  if (!state.cancelling_task_groups.contains(std::string(group))) return false;
  for (const auto* tasks : {&state.send_tasks, &state.receive_tasks})
    for (const auto& task : *tasks)
      if (task.group == group && is_cancelled_or_cancelling(task.status)) return true;
  return false;
}

bool has_transfer_in_progress(const AppState& state) {
  for (const auto* tasks : {&state.send_tasks, &state.receive_tasks})
    for (const auto& task : *tasks)
      if (is_busy(task.status)) return true;
  return false;
}

}  // namespace ui
