/*
 * Turns finished transfers into history records. append_task_group_history works from the task
 * rows of one group: it first settles the rows still open, then sums them up in one record.
 * append_receive_history works from a receive session: receive_record builds the record from the
 * announced names and whatever rows exist, and the caller stores it and marks the session so that
 * it is recorded once. Both paths fill item_names and items in step, so the same index names the
 * same item in each. The status texts are stored in their source language.
 */
#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/message_folder.h"
#include "ui/history/history_file.h"
#include "ui/history/receive_journal.h"
#include "ui/history/recorders.h"
#include "ui/localisation/localisation.h"
#include "ui/tasks/task_rows.h"
#include "ui/values/content_kind.h"
#include "ui/values/format.h"
#include "util/saturating.h"
#include "util/utf8.h"

namespace ui {
namespace {

// The name the sender used, as the history shows it.
std::string sender_name(const std::string& manifest_path) {
  return safe_display_filename(wire_relative_filename(manifest_path));
}

// An empty folder gives the bare name, so the result carries no leading separator.
std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return (std::filesystem::path(folder) / name).string();
}

// A batch title in its source form; the History page translates it when it shows it.
std::string items_title(size_t count) {
  return format_translation("{} 个项目", std::vector{std::to_string(count)});
}

// The items of a receive as its task card counts them: every file, those in a folder too,
// every text and every image; a folder is counted by its files, as its row or the request
// counted them.
uint64_t received_items(const TransferSession& session,
                        const std::vector<const TransferTask*>& rows) {
  // Example: the names a.txt and docs, where the row of docs has 3 files and the request announced
  // 5, give 1 + 5 = 6. The larger of the two folder counts is used, and without a row the
  // announced one stands alone.
  uint64_t count = 0;
  for (const auto& name : session.top_level_names) {
    auto found = std::find_if(rows.begin(), rows.end(),
                              [&](const TransferTask* row) { return row->path == name; });
    const TransferTask* row = found == rows.end() ? nullptr : *found;
    auto folder = session.folders.find(name);
    uint64_t files = 1;
    if (row && row->kind == ContentKind::Folder)
      files = std::max(row->total_files,
                       folder != session.folders.end() ? folder->second.item_count : 0);
    else if (!row && folder != session.folders.end())
      files = folder->second.item_count;
    // Saturating, so that very large announced counts stop at the top of the range instead of
    // wrapping to a small number.
    count = util::saturating_add(count, files);
  }
  return count;
}

// An announced item that no row names, where the receive would have put it: texts and images
// with the received messages, everything else in the receive folder.
HistoryItemRecord unsaved_item(const TransferSession& session, const std::string& name,
                               const std::string& receive_folder) {
  // An item without an announced kind is treated as a file and so placed in the receive folder.
  // The location is where the item would have gone, not proof that anything exists there.
  auto found_kind = session.item_kinds.find(name);
  std::string kind = found_kind == session.item_kinds.end() ? "file" : found_kind->second;
  bool message = kind == "text" || kind == "image" || kind == "clipboard-image";
  std::string folder =
      message ? engine::storage::message_payload_directory().string() : receive_folder;
  return {name, sender_name(name), kind, joined(folder, name), ""};
}

}  // namespace

// "docs/a/b.txt" gives "b.txt", a name without a slash comes back unchanged, and a path that ends
// in a slash gives an empty string.
std::string wire_relative_filename(const std::string& manifest_path) {
  size_t slash = manifest_path.rfind('/');
  return slash == std::string::npos ? manifest_path : manifest_path.substr(slash + 1);
}

void append_task_group_history(AppState& state, std::string_view group, bool sent, bool success,
                               bool cancelled, bool declined, bool peer_cancelled,
                               const Wording& message) {
  auto& tasks = sent ? state.send_tasks : state.receive_tasks;
  // Cancelled outranks declined, and declined outranks success, so the flags may overlap without
  // making the outcome ambiguous.
  const TaskStatus outcome = cancelled  ? TaskStatus::Cancelled
                             : declined ? TaskStatus::Declined
                             : success  ? TaskStatus::Complete
                                        : TaskStatus::Failed;
  // Only noted groups are looked through for a cancelled task.
  if (cancelled) state.cancelling_task_groups.emplace(group);
  // Points into the task container of the state, so no task may be added or removed until the
  // record is built.
  std::vector<const TransferTask*> rows;
  for (auto& task : tasks) {
    if (task.group != group) continue;
    rows.push_back(&task);
    // Rows that already reached an end keep it. In a failing group of a complete row, a failed row
    // with its own error and a running row, the first two stay as they are, and only the third
    // becomes Failed and takes the group's message.
    if (task.status == TaskStatus::Cancelled || task.status == TaskStatus::Declined) continue;
    if (task.status != TaskStatus::Complete && task.status != TaskStatus::Failed) {
      task.status = outcome;
      // A finished row shows its full size even if the last progress report fell short of it.
      if (success) task.done_bytes = task.total_bytes;
      if (cancelled || declined) continue;
    }
    if (task.status == TaskStatus::Failed && task.error.empty()) task.error = message;
  }
  // A group without rows leaves no record, as there would be no item to name.
  if (rows.empty()) return;

  TransferRecord record;
  record.direction = sent ? TransferDirection::Sent : TransferDirection::Received;
  bool any_done = false;
  uint64_t bytes = 0, largest_folder = 0;
  bool all_folders = true;
  for (const TransferTask* row : rows) {
    std::string name = row->title;
    // A received item goes by the name found from its saved location, and by the row's title only
    // when there is none; the sender's name is kept beside it in the item.
    if (!sent) name = saved_received_filename(row->location).value_or(row->title);
    record.item_names.push_back(name);
    record.items.push_back({name, sent ? std::string() : sender_name(row->path),
                            kind_word(row->kind, KindWordFor::History), row->location, row->note});
    any_done = any_done || row->status == TaskStatus::Complete;
    // Folder totals stay out of the sum, because files inside a folder may have rows of their own:
    // a folder of 300 bytes beside its files of 100 and 200 gives 300, not 600. Only when all rows
    // are folders does the largest folder's total count.
    if (row->kind == ContentKind::Folder) {
      largest_folder = std::max(largest_folder, row->total_bytes);
    } else {
      all_folders = false;
      bytes += row->total_bytes;
    }
  }
  record.title = rows.size() == 1 ? record.item_names.front() : items_title(rows.size());
  record.kind = rows.size() == 1 ? kind_word(rows.front()->kind, KindWordFor::History) : "batch";
  // The order matters: a cancellation with nothing done is always worded as such, then a given
  // message wins, and the general texts are used only when the message is empty.
  if (cancelled && !any_done)
    record.status = "已取消，未完成任何项目";
  else if (!message.empty())
    record.status = message.source_text();
  else if (success)
    record.status = sent ? "发送成功" : "接收任务已完成";
  else
    record.status = "传输失败，未给出原因。";
  // A receive names the configured folder. A single sent item names its own path, and several name
  // the parent of the first row that has one: "a.txt" has no parent and is passed over,
  // "/srv/x/b.txt" gives "/srv/x".
  if (!sent) {
    record.location = state.setting("recvOut");
  } else if (rows.size() == 1) {
    record.location = rows.front()->location;
  } else {
    for (const TransferTask* row : rows) {
      auto parent = std::filesystem::path(row->location).parent_path();
      if (!parent.empty()) {
        record.location = utf8::to_valid(parent.string());
        break;
      }
    }
  }
  record.bytes = all_folders ? largest_folder : bytes;
  // A send names the device as it was addressed, and the receiver by its own name when it gave
  // one; a receive knows the sender only by name.
  const TransferTask& first = *rows.front();
  record.target = first.target.empty() ? first.partner : first.target;
  record.peer = first.partner;
  // The first row whose partner differs from the address supplies the peer. Without such a row,
  // the peer stays the first row's partner.
  for (const TransferTask* row : rows)
    if (!row->target.empty() && row->partner != row->target) {
      record.peer = row->partner;
      break;
    }
  record.method = rows.front()->method;
  record.success = success;
  record.cancelled = cancelled;
  record.declined = declined;
  // A send cancelled by the peer and a receive cancelled here both give "receiver"; a send
  // cancelled here and a receive cancelled by the peer both give "sender".
  if (cancelled) record.cancelling_side = sent == peer_cancelled ? "receiver" : "sender";
  record.time_ms = state.now_ms();
  state.append_record(std::move(record));
}

// Builds the record without storing it or marking the session. Nothing is returned for an unknown
// key, a session already recorded, or one that was neither accepted nor given a card.
std::optional<TransferRecord> receive_record(AppState& state, const std::string& key, bool success,
                                             bool cancelled) {
  auto found = state.sessions.find(key);
  if (found == state.sessions.end()) return std::nullopt;
  const TransferSession& session = found->second;
  // A request that failed before it could be accepted is recorded once it has its card.
  if ((!session.accepted && !session.task_id) || session.recorded) return std::nullopt;

  std::vector<const TransferTask*> rows;
  for (const auto& task : state.receive_tasks)
    if (task.group == session.group) rows.push_back(&task);
  bool any_done = std::any_of(rows.begin(), rows.end(), [](const TransferTask* row) {
    return row->status == TaskStatus::Complete;
  });
  const auto& names = session.top_level_names;
  std::string receive_folder = state.setting("recvOut");
  // Used only when exactly one item was announced; none or several make a "batch".
  std::string single_kind = session.summary_kind.empty() ? "file" : session.summary_kind;

  TransferRecord record;
  record.direction = TransferDirection::Received;
  record.target = session.partner;
  record.peer = session.partner;
  record.peer_endpoint_id = session.code;
  record.method = session.method;
  record.time_ms = state.now_ms();
  record.location = receive_folder;
  if (cancelled)
    record.cancelling_side = state.peer_cancelled.contains(key) ? "sender" : "receiver";
  const std::string failure = session.last_error.empty()
                                  ? "接收失败：传输进程意外结束，未给出原因。"
                                  : session.last_error.source_text();

  // Nothing arrived, so the items come from the announced names alone. The title may show more
  // than the number of names: a file and a folder of 4 files read as 5 items. The byte count is
  // not set here.
  if (cancelled && !any_done) {
    record.title =
        names.size() == 1 ? names.front()
        : names.size() >= 2
            ? format_translation("{} 个请求项目",
                                 std::vector{std::to_string(received_items(session, rows))})
            : std::string("接收任务");
    record.kind = names.size() == 1 ? single_kind : "batch";
    record.status = "已取消，未完成任何项目";
    record.cancelled = true;
    // The names the request announced: without them the entry could not be found by them, and
    // at the next start the receive folder would be taken for the single item it names.
    record.item_names = names;
    for (const auto& name : names)
      record.items.push_back(unsaved_item(session, name, receive_folder));
  } else if (names.empty()) {
    // Without announced names only a failure is worth an entry, since there is no item a success
    // or a cancellation could list.
    if (success || cancelled) return std::nullopt;
    record.title = "接收任务";
    record.kind = "batch";
    record.status = failure;
    record.bytes = session.total_bytes;
  } else {
    // A row belongs to a top-level item when its path equals the announced name exactly; an item
    // that never got a row gives nullptr, which the code below has to allow for.
    auto row_of = [&](const std::string& name) -> const TransferTask* {
      for (const TransferTask* row : rows)
        if (row->path == name) return row;
      return nullptr;
    };
    // The top-level items' rows only: the rows of files inside a folder are part of its own.
    uint64_t row_bytes = 0;
    for (const auto& name : names)
      if (const TransferTask* row = row_of(name))
        row_bytes = util::saturating_add(row_bytes, row->total_bytes);
    for (const auto& name : names) {
      const TransferTask* row = row_of(name);
      // The name shown comes from the saved location where there is one, otherwise from the
      // request. item_names and items get their entries in the same pass to stay aligned.
      std::string shown = row ? saved_received_filename(row->location).value_or(name) : name;
      record.item_names.push_back(shown);
      if (row) {
        record.items.push_back({shown, sender_name(name),
                                kind_word(row->kind, KindWordFor::History), row->location,
                                row->note});
      } else {
        record.items.push_back(unsaved_item(session, name, receive_folder));
      }
    }
    record.title =
        names.size() == 1 ? record.item_names.front() : items_title(received_items(session, rows));
    record.kind = names.size() == 1 ? single_kind : "batch";
    if (names.size() == 1) {
      const TransferTask* row = row_of(names.front());
      if (!row) {
        record.status = "单个接收项目";
      } else if (row->kind == ContentKind::Folder) {
        record.status =
            format_translation("包含 {0} 个项目", std::vector{std::to_string(row->total_files)});
      } else if (row->kind == ContentKind::Text) {
        record.status = text_item_summary(row->note);
      } else if (row->kind == ContentKind::Image) {
        record.status = record.item_names.front();
      } else {
        record.status = saved_received_filename(row->location).value_or(row->path);
      }
      // Replaces the receive folder set above with the item's own path: the row's location when
      // known, otherwise the place the item would have had. Several items keep the folder.
      record.location =
          row && !row->location.empty() ? row->location : joined(receive_folder, names.front());
    } else {
      record.status = format_translation(
          "包含 {0} 个项目", std::vector{std::to_string(received_items(session, rows))});
    }
    // Overrides the description chosen above, so a failure always shows its reason. A cancelled
    // receive with some items done keeps the description of its content.
    if (!success && !cancelled) record.status = failure;
    // The larger of the two, so a session total still at 0 beside rows of 700 bytes gives 700.
    record.bytes = std::max(session.total_bytes, row_bytes);
    record.success = success;
    record.cancelled = cancelled;
  }
  return record;
}

void append_receive_history(AppState& state, const std::string& key, bool success, bool cancelled) {
  auto record = receive_record(state, key, success, cancelled);
  if (!record) return;
  state.append_record(std::move(*record));
  // The mark makes a second call for this key return without a record. It is set before
  // forget_receive, while the session found by receive_record can still be looked up; at() throws
  // for a missing key.
  state.sessions.at(key).recorded = true;
  forget_receive(state, key);
}

// The text is decoded first so that the cut at 180 counts characters, not bytes: 200 characters of
// three bytes each become 180 characters, 540 bytes, with none split. Line feeds become spaces,
// which keeps the summary on one line.
std::string text_item_summary(std::string_view text) {
  std::u32string characters = utf8::decode_lossy(text);
  if (characters.size() > 180) characters.resize(180);
  for (auto& c : characters)
    if (c == U'\n') c = U' ';
  return utf8::encode(characters);
}

}  // namespace ui
