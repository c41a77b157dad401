#include "ui/tasks/archive_speeds.h"

#include <algorithm>
#include <vector>

#include "ui/tasks/task_groups.h"
#include "util/memory.h"
#include "util/saturating.h"

namespace ui {
namespace {}  // namespace

void refresh_transfer_speeds(AppState& state) {
  Instant now = state.now();
  for (auto* tasks : {&state.send_tasks, &state.receive_tasks})
    for (auto& task : *tasks)
      if (is_flowing(task.status)) {
        task.throughput.tick_at(now);
        task.speed = task.throughput.rate();
      }
}

void reset_task_speed(TransferTask& task, Instant now) {
  task.speed = 0;
  task.rate_base_bytes = 0;
  task.throughput = throughput::ThroughputWindow::started_at(now);
}

void reset_transfer_task_speeds(AppState& state, std::string_view group) {
  Instant now = state.now();
  for (auto* tasks : {&state.send_tasks, &state.receive_tasks})
    for (auto& task : *tasks)
      if (task.group == group) reset_task_speed(task, now);
}

double sample_task_progress(TransferTask& task, uint64_t done, uint64_t total, Instant now,
                            TransferSession* session) {
  // The item's first bytes: the window has seen none of them yet.
  const bool first = task.done_bytes == 0 && task.throughput.last_bytes() <= task.rate_base_bytes;
  if (first && done > 0 && done < total) {
    // Bytes found on disk by a resume were not moved now: the window starts after them.
    task.throughput = throughput::ThroughputWindow();
    if (session) session->resumed_bytes = util::saturating_add(session->resumed_bytes, done);
  }
  return task.throughput.sample_at(util::saturating_add(task.rate_base_bytes, done), now);
}

void update_sender_batch_progress_speed(AppState& state, const std::string& key, uint64_t bytes) {
  auto session = state.sessions.find(key);
  if (session == state.sessions.end() || !session->second.progress_task_id) return;
  TransferTask* task = task_with_id(state.send_tasks, *session->second.progress_task_id);
  if (!task) return;
  const uint64_t done_before = session->second.completed_item_bytes;
  // Small items start ahead of their bytes: a batch count that has not reached the item says
  // nothing of it. Taken as its progress, it set the row back and started its rate window afresh
  // at each count, so that a folder of small files was sent at no speed.
  if (bytes < done_before) return;
  uint64_t current = bytes - done_before;
  if (task->total_bytes != 0 && current >= task->total_bytes) current = task->total_bytes;
  if (current < task->done_bytes) return;
  task->speed =
      sample_task_progress(*task, current, task->total_bytes, state.now(), &session->second);
  task->done_bytes = current;
}

void schedule_failed_task_archive_if_terminal(AppState& state, std::string_view group) {
  bool any = false, failed = false;
  for (const auto* tasks : {&state.send_tasks, &state.receive_tasks})
    for (const auto& task : *tasks) {
      if (task.group != group) continue;
      if (!is_terminal_status(task.status)) return;
      any = true;
      failed = failed || task.status == TaskStatus::Failed;
    }
  if (any && failed) schedule_task_archive(state, group);
}

void discard_archived_successful_send_tasks(AppState& state) {
  std::vector<std::string> done;
  for (const auto& [group, when] : state.archive_due) {
    bool any = false, all_done = true;
    for (const auto& task : state.send_tasks)
      if (task.group == group) {
        any = true;
        all_done = all_done && task.status == TaskStatus::Complete;
      }
    if (any && all_done) done.push_back(group);
  }
  for (const auto& group : done) {
    std::erase_if(state.send_tasks, [&](const TransferTask& task) { return task.group == group; });
    state.expanded_send_groups.erase(group);
    state.archive_due.erase(group);
    state.finished_sessions.erase(group);
  }
}

void prune_archived_tasks(AppState& state) {
  std::vector<std::string> due;
  for (const auto& [group, when] : state.archive_due)
    if (state.now() >= when) due.push_back(group);
  for (const auto& group : due) {
    auto in_group = [&](const TransferTask& task) { return task.group == group; };
    std::erase_if(state.send_tasks, in_group);
    std::erase_if(state.receive_tasks, in_group);
    state.expanded_send_groups.erase(group);
    state.expanded_receive_groups.erase(group);
    state.finished_send_groups.erase(group);
    state.finished_receive_groups.erase(group);
    state.cancelling_task_groups.erase(group);
    state.archive_due.erase(group);
    state.finished_sessions.erase(group);
  }
  // A large transfer's rows and its finished session held much of the heap: it goes back to
  // the system now rather than staying with the process.
  if (!due.empty()) util::release_freed_memory();
}

}  // namespace ui
