// Questions and small changes over the task lists, by task group: which groups still work, which
// group a child's tasks belong to, their status text and when finished groups leave the lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ui/state/app_state.h"

namespace ui {

// The task with the id, or null. Looked for from the newest end: the task an engine event is about
// is nearly always among the last rows, and a large transfer holds tens of thousands.
TransferTask* task_with_id(std::vector<TransferTask>& tasks, uint64_t id);

// The groups with at least one unfinished task.
std::unordered_set<std::string> active_task_groups(const std::vector<TransferTask>& tasks);

// The group of the key's session, else of the newest task whose group is the key or begins with the
// key and ":", in the send list (sender side) or the receive list.
std::optional<std::string> task_group_for_process(const AppState& state, std::string_view key,
                                                  bool sender_side);

// Every unfinished task of the group, in both lists, gets the text as its state and a fresh rate;
// the group's sessions show the text, and a group that ended failed is scheduled to leave.
void set_task_group_status(AppState& state, std::string_view group, TaskStatus status);

// A group with a cancelled task leaves now; any other in 5 s unless a time is already set.
void schedule_task_archive(AppState& state, std::string_view group);

// Keeps what an ended session knew of its transfer for its group's card, until the group leaves.
void keep_finished_session(AppState& state, TransferSession session);

// A pending request belongs to the receive service, or one of its request sessions has started or
// counted progress.
bool lan_receiver_busy(const AppState& state);

// The current status line becomes the activity text of the sessions of the key's group.
void update_transfer_activity_status(AppState& state, std::string_view key);

// Notes that tasks of the group are about to be given the status; call before making a task
// cancelled or cancelling.
void note_task_group_status(AppState& state, std::string_view group, TaskStatus status);

// A task of the group is cancelled or cancelling; only a group noted above is looked through.
bool task_group_was_cancelled_or_is_cancelling(const AppState& state, std::string_view group);
// Some task moves data or is cancelling.
bool has_transfer_in_progress(const AppState& state);

}  // namespace ui
