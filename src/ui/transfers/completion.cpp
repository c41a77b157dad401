#include "ui/transfers/completion.h"
#include "ui/tasks/failure_kinds.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "ui/composer/send_list.h"
#include "ui/history/recorders.h"
#include "ui/localisation/localisation.h"
#include "ui/tasks/archive_speeds.h"
#include "ui/tasks/task_groups.h"
#include "ui/tasks/task_rows.h"
#include "ui/transfers/rooms.h"
#include "ui/transfers/send_starter.h"
#include "ui/values/clock_ids.h"
#include "util/saturating.h"
#include "util/utf8.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  bool fallback_killed = false;
  bool cancelled = false;
  bool peer_cancelled = false;
  bool declined = false;
  bool success = false;
  Wording failure;
};

Outcome outcome_of(AppState& state, const std::string& key, bool clean_exit, bool sent) {
  Outcome outcome;
  outcome.fallback_killed = state.force_stopped.erase(key) > 0;
  state.cancel_deadlines.erase(key);
  bool cancel_requested = state.cancel_requested.erase(key) > 0;
  auto session = state.sessions.find(key);
  if (cancel_requested) {
    outcome.cancelled = true;
  } else if (session != state.sessions.end()) {
    outcome.cancelled = task_group_was_cancelled_or_is_cancelling(state, session->second.group);
  } else if (auto group = task_group_for_process(state, key, sent)) {
    outcome.cancelled = task_group_was_cancelled_or_is_cancelling(state, *group);
  }
  outcome.peer_cancelled = state.peer_cancelled.erase(key) > 0;
  if (sent) {
    outcome.declined = state.receiver_declined.erase(key) > 0;
  } else {
    outcome.declined = state.declined_receives.erase(key) > 0;
    state.pending_code_receives.erase(key);
  }
  Wording last_error = session != state.sessions.end() ? session->second.last_error : Wording();
  outcome.success = clean_exit && !outcome.cancelled && !outcome.declined && last_error.empty();
  if (!outcome.success && !outcome.cancelled && !outcome.declined)
    outcome.failure = !last_error.empty() ? last_error
                      : sent ? "发送失败：传输进程意外结束，未给出原因。"
                             : "接收失败：传输进程意外结束，未给出原因。";
  return outcome;
}

using util::saturating_add;

// Entries of a folder tree: (folders, files); the folder itself not counted.
std::pair<uint64_t, uint64_t> tree_entries(const std::string& path) {
  uint64_t folders = 0, files = 0;
  std::error_code error;
  fs::recursive_directory_iterator it(path, error), end;
  for (; !error && it != end; it.increment(error)) {
    std::error_code entry_error;
    if (it->is_directory(entry_error))
      ++folders;
    else
      ++files;
  }
  return {folders, files};
}

bool is_directory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The files a sent folder held: the count the send took, else the send list's scan, else a walk.
uint64_t folder_files(const TransferSession& session, const Attachment& item,
                      const std::string& name) {
  if (auto folder = session.folders.find(name);
      folder != session.folders.end() && folder->second.item_count > 0)
    return folder->second.item_count;
  if (item.folder_stats) return item.folder_stats->files;
  return tree_entries(item.path).second;
}

// The items of a send as its task card counts them: every file, those in a folder too, every
// text and every image; a folder is counted by its files.
uint64_t sent_items(const TransferSession& session) {
  const auto& items = session.attachments;
  const std::vector<std::string> names = unique_top_level_names(items);
  uint64_t count = 0;
  for (size_t i = 0; i < items.size(); ++i)
    count = saturating_add(count, items[i].is_folder() || is_directory(items[i].path)
                                      ? folder_files(session, items[i], names[i])
                                      : 1);
  return count;
}

std::string parent_key(const std::string& path) {
  return normalized_path_key(fs::path(path).parent_path().string());
}

void record_send(AppState& state, const TransferSession& session, const Outcome& outcome) {
  const auto& items = session.attachments;
  TransferRecord record;
  record.direction = TransferDirection::Sent;
  record.time_ms = state.now_ms();
  // Pasted images are copied out of memory here, so the entry keeps its picture.
  record.items = send_history_item_details(items, state.data_dir, record.time_ms);
  uint64_t bytes = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    record.item_names.push_back(task_item_name(items[i].kind, items[i].path));
    record.items[i].name = record.item_names.back();
    // A folder's size is the send list's scan of it, as its count below is: walking a folder of
    // 50,000 files again costs the desktop more than the whole send's other work.
    const Attachment& item = items[i];
    bytes = saturating_add(bytes, item.is_folder() && item.folder_stats ? item.folder_stats->bytes
                                                                        : attachment_size(item));
  }
  // Stored in its source form: the History page translates it when it shows it.
  const uint64_t item_count = sent_items(session);
  record.title = items.size() == 1
                     ? record.item_names.front()
                     : format_translation("{} 个项目", std::vector{std::to_string(item_count)});
  std::string summary;
  if (items.size() == 1) {
    const Attachment& item = items.front();
    record.kind = record.items.front().kind;
    record.location = item.kind == ContentKind::Image ? record.items.front().path : item.path;
    if (item.kind == ContentKind::Text) {
      summary = text_item_summary(record.items.front().text);
    } else if (item.kind == ContentKind::Image) {
      summary = record.item_names.front();
    } else if (record.kind == "folder") {
      summary = format_translation("包含 {0} 个项目", std::vector{std::to_string(item_count)});
    } else {
      summary = item.path;
    }
  } else {
    record.kind = "batch";
    summary = format_translation("包含 {0} 个项目", std::vector{std::to_string(item_count)});
    std::string first = parent_key(items.front().path);
    bool same_parent = true;
    for (const auto& item : items) same_parent = same_parent && parent_key(item.path) == first;
    if (same_parent) record.location = fs::path(items.front().path).parent_path().string();
  }
  record.status = outcome.success || outcome.cancelled || outcome.declined
                      ? summary
                      : outcome.failure.source_text();
  record.bytes = bytes;
  // The label the send was addressed to (what a retry looks up), and the receiver's own name
  // once it connected.
  record.target = session.target.empty() ? session.partner : session.target;
  record.peer = session.partner;
  record.method = session.method;
  record.peer_endpoint_id = session.code;
  record.success = outcome.success;
  record.cancelled = outcome.cancelled;
  record.declined = outcome.declined;
  if (outcome.cancelled) record.cancelling_side = outcome.peer_cancelled ? "receiver" : "sender";
  state.append_record(std::move(record));
}

// A batch the engine refused before anything went out (an item it cannot send): its items go back
// into an empty send list, so the user can remove the one the reason names and send again. The
// text went with the send field and is not an item of the list.
void restore_refused_items(AppState& state, const TransferSession& session,
                           const Outcome& outcome) {
  if (outcome.success || outcome.cancelled || outcome.declined) return;
  if (session.transferred_bytes > 0 || !session.completed_paths.empty()) return;
  if (!state.attachments.empty()) return;
  for (const Attachment& item : session.attachments)
    if (item.kind != ContentKind::Text) state.attachments.push_back(item);
  if (std::any_of(state.attachments.begin(), state.attachments.end(),
                  [](const Attachment& item) { return item.is_folder(); }))
    schedule_folder_filter_preview(state);
}

void notify(AppState& state, const TransferSession& session, bool sent, const Outcome& outcome) {
  auto facts = transfer_notification_facts(state, session, sent, outcome.success, outcome.cancelled,
                                           outcome.declined);
  if (!outcome.failure.empty())
    facts.reason = QString::fromStdString(outcome.failure.in(state.language()));
  if (state.notify_transfer) {
    state.notify_transfer(facts);
    return;
  }
  std::optional<QString> setting;
  if (auto it = state.settings.find("notifications"); it != state.settings.end())
    setting = QString::fromStdString(it->second);
  const AppState* texts = &state;
  show_transfer_notification(setting, facts, [texts](const QString& source) {
    return QString::fromStdString(texts->text(source.toStdString()));
  });
}

// Finishing without a session: the session was finished (and recorded) already when the engine
// reported the batch's result, so only the group's archive remains to be made sure of.
void finish_without_session(AppState& state, const std::string& key, bool sent,
                            const Outcome& outcome) {
  auto group = task_group_for_process(state, key, sent);
  if (!group) return;
  schedule_task_archive(state, *group);
  if (outcome.fallback_killed) state.archive_due[*group] = state.now();
}

}  // namespace

TransferNotificationFacts transfer_notification_facts(const AppState& state,
                                                      const TransferSession& session, bool sent,
                                                      bool success, bool cancelled, bool declined) {
  TransferNotificationFacts facts;
  facts.is_send = sent;
  facts.succeeded = success;
  facts.declined = declined;
  facts.cancelled = cancelled;
  for (const auto* tasks : {&state.send_tasks, &state.receive_tasks})
    for (const auto& task : *tasks)
      if (task.group == session.group && is_cancelled_or_cancelling(task.status))
        facts.cancelled = true;

  facts.method = session.method;
  // A send counted its items when it started (and the engine's summary counted them again): the
  // card tells those counts, and so does the notification. A file gone since it was added is
  // none of them, and no folder is walked here.
  if (sent && session.total_items > 0) {
    facts.has_text_item =
        session.text_bytes > 0 ||
        std::any_of(session.attachments.begin(), session.attachments.end(),
                    [](const Attachment& item) { return item.kind == ContentKind::Text; });
    facts.text_bytes = session.text_bytes;
    facts.images = session.image_count;
    facts.files = session.total_files;
    facts.folders = session.folders.size();
    return facts;
  }
  uint64_t text_bytes = 0, images = 0, files = 0, folders = 0;
  for (const auto& item : session.attachments) {
    if (item.kind == ContentKind::Text) {
      facts.has_text_item = true;
      text_bytes = saturating_add(text_bytes, attachment_size(item));
    } else if (item.kind == ContentKind::Image) {
      ++images;
    } else if (item.is_folder() || is_directory(item.path)) {
      ++folders;
      files = saturating_add(
          files, item.folder_stats ? item.folder_stats->files : tree_entries(item.path).second);
    } else {
      ++files;
    }
  }
  // A receive knows its items by the kind words of the request.
  for (const auto& [name, word] : session.item_kinds) {
    ContentKind kind = ContentKind::from_wire(word);
    if (kind == ContentKind::Text) facts.has_text_item = true;
    if (kind == ContentKind::Image) ++images;
    if (kind == ContentKind::Folder) ++folders;
    if (kind == ContentKind::File) ++files;
  }
  facts.text_bytes = std::max(text_bytes, session.text_bytes);
  facts.images = std::max(images, session.image_count);
  facts.files = std::max(files, session.total_files);
  facts.folders = std::max<uint64_t>(folders, session.folders.size());
  return facts;
}

void finish_send_session(AppState& state, const std::string& key, bool success) {
  Outcome outcome = outcome_of(state, key, success, true);
  auto found = state.sessions.find(key);
  if (found == state.sessions.end()) {
    finish_without_session(state, key, true, outcome);
    return;
  }
  TransferSession session = std::move(found->second);
  state.sessions.erase(found);
  if (process_kind(key) == "host") {
    state.claimed_rooms.erase(key);
    remove_host_pairing_card(state, key);
  }
  if (!session.attachments.empty()) record_send(state, session, outcome);
  notify(state, session, true, outcome);
  restore_refused_items(state, session, outcome);

  if (outcome.cancelled) note_task_group_status(state, session.group, TaskStatus::Cancelled);
  for (auto& task : state.send_tasks) {
    if (task.group != session.group) continue;
    task.method = session.method;
    if (is_terminal_status(task.status)) continue;
    if (outcome.cancelled) {
      task.status = TaskStatus::Cancelled;
    } else if (outcome.declined) {
      task.status = TaskStatus::Declined;
    } else if (outcome.success) {
      task.status = TaskStatus::Complete;
      task.done_bytes = task.total_bytes;
    } else {
      task.status = TaskStatus::Failed;
      if (task.error.empty()) task.error = outcome.failure;
    }
  }

  const std::string& partner = session.partner;
  if (outcome.cancelled) {
    state.status_text = Wording::sentence("发送已取消：{0}", {partner});
    show_toast(state, Wording::sentence("发送已取消：{0}", {partner}));
  } else if (outcome.declined) {
    state.status_text = Wording::sentence("接收方拒绝接收：{}", {partner});
  } else if (outcome.success) {
    state.status_text = Wording::sentence("发送成功：{}", {partner});
  } else {
    state.status_text = Wording::sentence("发送失败：{}，原因见历史记录", {partner});
    show_toast(state, state.status_text);
  }
  schedule_task_archive(state, session.group);
  if (outcome.fallback_killed) state.archive_due[session.group] = state.now();
  keep_finished_session(state, std::move(session));
}

void finish_receive_session(AppState& state, const std::string& key, bool success) {
  Outcome outcome = outcome_of(state, key, success, false);
  auto found = state.sessions.find(key);
  if (found == state.sessions.end()) {
    finish_without_session(state, key, false, outcome);
    return;
  }
  std::string group = found->second.group;
  if (outcome.cancelled) note_task_group_status(state, group, TaskStatus::Cancelled);
  for (auto& task : state.receive_tasks) {
    if (task.group != group || is_terminal_status(task.status)) continue;
    if (outcome.cancelled) {
      task.status = TaskStatus::Cancelled;
    } else if (outcome.success) {
      task.status = TaskStatus::Complete;
      task.done_bytes = task.total_bytes;
    }
  }
  if (!outcome.cancelled && !outcome.success && !outcome.declined)
    set_task_group_failure(state, group, outcome.failure);
  append_receive_history(state, key, outcome.success, outcome.cancelled);
  state.peer_cancelled.erase(key);

  if (outcome.cancelled) {
    state.status_text = "接收已取消";
    show_toast(state, "接收已取消");
  } else if (outcome.success) {
    state.status_text = "接收任务已完成";
  } else if (!outcome.declined) {
    state.status_text = outcome.failure;
    show_toast(state, outcome.failure);
  } else {
    state.status_text = "已拒绝接收请求";
  }
  found = state.sessions.find(key);
  // A request that failed before anyone could accept it still has its card to tell of.
  if (found != state.sessions.end() && (found->second.accepted || found->second.task_id))
    notify(state, found->second, false, outcome);

  if (outcome.fallback_killed)
    state.archive_due[group] = state.now();
  else
    schedule_task_archive(state, group);
  if (found != state.sessions.end()) keep_finished_session(state, std::move(found->second));
  state.sessions.erase(key);
}

void fail_unstarted_receive_request(AppState& state, const std::string& key,
                                    const Wording& reason) {
  auto session = state.sessions.find(key);
  if (session == state.sessions.end()) return;
  // A group of its own: the copy of the service's session still carries the service's group.
  session->second.group = key + ":" + new_id();
  session->second.last_error = reason;
  TransferTask task;
  task.group = session->second.group;
  task.title = "接收任务";
  task.throughput = throughput::ThroughputWindow::started_at(state.now());
  task.status = TaskStatus::Failed;
  task.error = reason;
  task.method = session->second.method;
  task.id = state.zori_task_id++;
  task.started_at_ms = state.now_ms();
  task.kind = ContentKind::File;
  session->second.task_id = task.id;
  state.receive_tasks.push_back(std::move(task));
  finish_receive_session(state, key, false);
}

void set_task_group_failure(AppState& state, std::string_view group, const Wording& detail) {
  for (auto* tasks : {&state.send_tasks, &state.receive_tasks})
    for (auto& task : *tasks) {
      if (task.group != group || task.status == TaskStatus::Declined ||
          task.status == TaskStatus::Cancelled)
        continue;
      if (task.status != TaskStatus::Complete && task.status != TaskStatus::Failed) {
        task.status = TaskStatus::Failed;
        reset_task_speed(task, state.now());
      }
      if (task.status == TaskStatus::Failed && task.error.empty()) task.error = detail;
    }
  schedule_failed_task_archive_if_terminal(state, group);
}

void mark_receive_task_failed(AppState& state, const std::string& key, uint64_t task_id,
                              const Wording& detail) {
  auto task = std::find_if(state.receive_tasks.begin(), state.receive_tasks.end(),
                           [&](const TransferTask& t) { return t.id == task_id; });
  if (task == state.receive_tasks.end() || is_terminal_status(task->status)) return;
  task->status = TaskStatus::Failed;
  task->error = detail;
  if (auto session = state.sessions.find(key); session != state.sessions.end()) {
    session->second.progress_task_id.reset();
    if (session->second.last_error.empty()) session->second.last_error = detail;
  }
  std::string group = task->group;
  schedule_failed_task_archive_if_terminal(state, group);
}

}  // namespace ui
