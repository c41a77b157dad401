// Item headers, sizes, progress, saved items, results and the connection path of a transfer.
#include <algorithm>
#include <filesystem>
#include <utility>

#include "ui/history/receive_journal.h"
#include "ui/history/recorders.h"
#include "ui/tasks/archive_speeds.h"
#include "ui/tasks/task_groups.h"
#include "ui/tasks/task_rows.h"
#include "ui/transfers/completion.h"
#include "ui/transfers/line_interpreter.h"
#include "ui/transfers/line_interpreter_forms.h"
#include "ui/values/clock_ids.h"
#include "util/encoding.h"
#include "util/saturating.h"
#include "util/utf8.h"

namespace ui {
namespace {

using line_forms::Line;
namespace events = engine::events;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string file_name_of(const std::string& path) {
  return utf8::to_valid(std::filesystem::path(path).filename().string());
}

const Attachment* attachment_named(const TransferSession* session, const std::string& name,
                                   bool (*fits)(const Attachment&)) {
  if (!session) return nullptr;
  for (const Attachment& item : session->attachments)
    if (fits(item) && file_name_of(item.path) == name) return &item;
  return nullptr;
}

void close_previous_item(Line& line, TransferSession* session) {
  if (!session || !session->progress_task_id) return;
  TransferTask* previous = task_with_id(line.tasks(), *session->progress_task_id);
  if (!previous) return;
  // A top-level folder's task stays open while the files inside it follow.
  if (previous->kind == ContentKind::Folder && !contains(previous->path, "/")) return;
  previous->status = TaskStatus::Complete;
  previous->done_bytes = previous->total_bytes;
  if (!line.sender) return;
  session->completed_item_bytes =
      util::saturating_add(session->completed_item_bytes, previous->total_bytes);
  if (previous->kind != ContentKind::Folder) session->completed_paths.insert(previous->path);
}

// A file inside one of the transfer's folders: no History entry and no count of the card needs its
// own row once it is done, and a large folder has tens of thousands of them.
bool is_file_inside_folder(ContentKind kind, std::string_view path) {
  return kind == ContentKind::File && contains(path, "/");
}

// A file inside a folder takes over the row of the file before it, which is done by then: the card
// counts it in the session and shows only the moving one. Only that row is looked up, so an item
// does not search every earlier item's row.
TransferTask* moving_file_row(std::vector<TransferTask>& rows, const TransferSession* session,
                              const std::string& group) {
  if (!session || !session->moving_file_row) return nullptr;
  TransferTask* row = task_with_id(rows, *session->moving_file_row);
  return row && row->group == group ? row : nullptr;
}

// A row taken over by the next item: what the item before it left there goes. The next file of
// the same folder keeps the row's rate window, which counts on from the bytes of the files before
// it: a file of a few KiB is done long before a window of its own could give a rate, and a folder
// of such files would show no speed and no time left from its first file to its last.
void restart_row(TransferTask& row, AppState& state, ContentKind kind, const std::string& path,
                 TaskStatus status, TransferRoute route, bool next_file_of_folder) {
  if (next_file_of_folder) {
    // The file before is done (closed or saved) whether or not its progress was told.
    row.rate_base_bytes = util::saturating_add(row.rate_base_bytes, row.done_bytes);
    row.speed = row.throughput.sample_at(row.rate_base_bytes, state.now());
  } else {
    reset_task_speed(row, state.now());
  }
  row.title = task_item_name(kind, path);
  row.path = path;
  row.total_bytes = 0;
  row.total_files = 0;
  row.done_files = 0;
  row.done_bytes = 0;
  row.preview.reset();
  row.status = status;
  row.method = route;
  row.location = path;
  row.kind = kind;
  row.started_at_ms = state.now_ms();
}

TaskStatus moving_status(bool sender, TransferRoute route) {
  if (route != TransferRoute::Relay) return TaskStatus::Transferring;
  return sender ? TaskStatus::RelaySending : TaskStatus::RelayReceiving;
}

void start_sent_item(Line& line, TransferSession* session, const events::ItemStarted& header,
                     ContentKind kind, const std::string& group, TransferRoute route) {
  AppState& state = line.state;
  const bool inside_folder = is_file_inside_folder(kind, header.path);
  if (TransferTask* row =
          inside_folder ? moving_file_row(state.send_tasks, session, group) : nullptr) {
    restart_row(*row, state, kind, header.path, moving_status(true, route), route, true);
    session->progress_task_id = row->id;
  } else {
    // The session's placeholder row gives way first, so that the new row is made in its place in
    // the list rather than made aside and moved there.
    if (session && session->task_id) {
      uint64_t placeholder = *session->task_id;
      std::erase_if(state.send_tasks,
                    [&](const TransferTask& row) { return row.id == placeholder; });
    }
    TransferTask& task = state.send_tasks.emplace_back();
    task.id = state.zori_task_id++;
    bool top_level_folder = kind == ContentKind::Folder && !contains(header.path, "/");
    if (kind == ContentKind::Text) {
      if (const Attachment* text =
              attachment_named(session, header.path,
                               [](const Attachment& a) { return a.kind == ContentKind::Text; });
          text && text->payload)
        task.note = utf8::to_valid(std::string_view(
            reinterpret_cast<const char*>(text->payload->data()), text->payload->size()));
    } else if (kind == ContentKind::Image) {
      if (const Attachment* image = attachment_named(session, header.path, [](const Attachment& a) {
            return a.kind == ContentKind::Image;
          }))
        task.preview = image->icon;
    }
    task.location = header.path;
    if (top_level_folder) {
      if (const Attachment* folder = attachment_named(
              session, header.path, [](const Attachment& a) { return a.is_folder(); }))
        task.location = utf8::to_valid(folder->path);
    }
    if (session) {
      session->task_id.reset();
      session->progress_task_id = task.id;
      if (inside_folder) session->moving_file_row = task.id;
      if (top_level_folder) {
        if (auto it = session->folders.find(header.path); it != session->folders.end())
          task.total_files = it->second.item_count;
      }
      task.partner = session->partner;
      task.target = session->target;
    }
    task.group = group;
    task.title = task_item_name(kind, header.path);
    task.path = header.path;
    task.throughput = throughput::ThroughputWindow::started_at(state.now());
    task.status = moving_status(true, route);
    task.method = route;
    task.started_at_ms = state.now_ms();
    task.kind = kind;
  }
  if (line.in_group)
    line.started_path = &header.path;
  else
    line_forms::show_sending(line, header.path);
}

void start_received_item(Line& line, TransferSession* session, const events::ItemStarted& header,
                         ContentKind kind, const std::string& group, TransferRoute route) {
  AppState& state = line.state;
  // The request's placeholder row takes the first item; a file inside a folder takes the moving
  // file's row.
  const bool placeholder_id = session && session->task_id;
  const bool inside_folder = is_file_inside_folder(kind, header.path);
  TransferTask* row = nullptr;
  if (placeholder_id)
    row = task_with_id(state.receive_tasks, *session->task_id);
  else if (inside_folder)
    row = moving_file_row(state.receive_tasks, session, group);
  const uint64_t id = row ? row->id : placeholder_id ? *session->task_id : state.zori_task_id++;
  if (session) {
    session->progress_task_id = id;
    session->task_id.reset();
    if (inside_folder) session->moving_file_row = id;
  }
  if (row) {
    restart_row(*row, state, kind, header.path, moving_status(false, route), route,
                inside_folder && !placeholder_id);
  } else {
    TransferTask& task = state.receive_tasks.emplace_back();
    task.id = id;
    task.group = group;
    task.title = task_item_name(kind, header.path);
    task.path = header.path;
    task.throughput = throughput::ThroughputWindow::started_at(state.now());
    task.status = TaskStatus::Transferring;
    task.method = route;
    task.location = header.path;
    task.partner = session ? session->partner : std::string();
    task.started_at_ms = state.now_ms();
    task.kind = kind;
  }
  state.status_text = "正在接收文件";
  // The status line follows the newest fact: an item saved before this one no longer names it.
  line.saved_destination = nullptr;
}

// An item's done and total bytes, on its row.
void apply_item_progress(Line& line, uint64_t done, uint64_t total) {
  TransferTask* task = line.current_task();
  if (!task) return;
  // A sender pipelines small items: the progress of an earlier item can arrive after the next
  // item's header. A total that is not the current item's size belongs to the newest earlier
  // unfinished item of that size; with none, the line is not applied to the wrong row.
  if (task->total_bytes != 0 && task->total_bytes != total) {
    auto& list = line.tasks();
    const std::string& group = line.group_in_place();
    TransferTask* earlier = nullptr;
    for (TransferTask& other : list) {
      if (&other == task) break;
      // The numbers first: a folder's rows are mostly of other sizes.
      if (other.total_bytes == total && other.done_bytes <= done && !other.batch &&
          !is_terminal_status(other.status) && other.group == group)
        earlier = &other;
    }
    if (!earlier) return;
    task = earlier;
  }
  task->speed = sample_task_progress(*task, done, total, line.state.now(), line.session());
  task->done_bytes = done;
  task->total_bytes = total;
}

// A finished item gets a place among the session's finished paths: room for the items the
// transfer announced, with paths about as long as the first, is made at its first item, instead
// of copying the paths and filling a new table each time the set doubles. An announcement
// counts only as far as a large transfer goes; a set larger than that grows as before.
void reserve_finished_paths(TransferSession& session, std::string_view first_path) {
  constexpr uint64_t kMostReserved = 200'000;
  const size_t items = size_t(std::min(session.total_items, kMostReserved));
  session.completed_paths.reserve(items, first_path.size() + first_path.size() / 4 + 8);
}

}  // namespace

namespace line_forms {

void show_sending(Line& line, const std::string& path) {
  line.state.status_text = Wording::sentence("正在传输：{0}", {path});
  update_transfer_activity_status(line.state, line.key);
}

void on(Line& line, const events::SendSummary& summary) {
  if (!line.sender) return;
  TransferSession* session = line.session();
  if (!session) return;
  // The cards and notifications count files, images and texts. The engine's "total_projects"
  // and its folders' "item_count" count every entry, subfolders included: a folder of 3,000
  // files in 31 folders would read 3,030 files.
  const uint64_t files = summary.total_files;
  const uint64_t images = summary.total_images;
  const uint64_t texts = uint64_t(
      std::count_if(session->attachments.begin(), session->attachments.end(),
                    [](const Attachment& item) { return item.kind == ContentKind::Text; }));
  session->total_items = util::saturating_add(util::saturating_add(files, images), texts);
  session->total_files = files;
  session->total_bytes = summary.total_bytes;
  session->text_bytes = summary.total_text_bytes;
  session->image_count = images;
  FolderInfos folders;
  for (const auto& folder : summary.folders)
    folders[folder.name] = {folder.item_count, folder.total_bytes};
  // The send starter counted each folder's files with the same filter; that count stays.
  for (auto& [name, info] : folders)
    if (auto known = session->folders.find(name); known != session->folders.end())
      info.item_count = known->second.item_count;
  session->folders = std::move(folders);
  if (session->task_id) {
    if (TransferTask* placeholder = task_with_id(line.state.send_tasks, *session->task_id)) {
      placeholder->total_bytes = session->total_bytes;
      placeholder->total_files = session->total_files;
    }
  }
}

void on(Line& line, const events::BatchCounted& counted) {
  // The sender's manifest goes out with its counts.
  if (line.sender) show_sender_stage(line, events::SenderStage::SendingManifest);
  TransferSession* session = line.session();
  if (!session) return;
  session->total_items = counted.files;
  session->total_bytes = counted.bytes;
  if (line.sender && session->task_id) {
    if (TransferTask* placeholder = task_with_id(line.state.send_tasks, *session->task_id)) {
      placeholder->total_bytes = session->total_bytes;
      placeholder->total_files = session->total_files;
    }
  }
}

void on(Line& line, const events::BatchProgress& progress) {
  if (!line.sender) return;
  if (TransferSession* session = line.session()) session->transferred_bytes = progress.bytes;
  update_sender_batch_progress_speed(line.state, line.key, progress.bytes);
}

void on(Line& line, const events::ItemStarted& header) {
  ContentKind kind = ContentKind::from_wire(header.kind);
  const std::string& group = line.group_in_place();
  TransferSession* session = line.session();
  TransferRoute route = session ? session->method : TransferRoute::Direct;
  close_previous_item(line, session);
  if (session) {
    session->current_path = header.path;
    if (session->first_item_at_ms == 0) {
      session->first_item_at_ms = line.state.now_ms();
      // From its first item on, a receive the desktop's end cuts short is still recorded.
      if (line.receiver) note_receive_started(line.state, line.key);
      reserve_finished_paths(*session, header.path);
    }
    if (kind == ContentKind::Folder && !contains(header.path, "/") &&
        !session->folders.contains(header.path)) {
      FolderTransferInfo info;
      if (session->folders.empty()) info = {session->total_files, session->total_bytes};
      session->folders[header.path] = info;
    }
  }
  if (line.sender)
    start_sent_item(line, session, header, kind, group, route);
  else
    start_received_item(line, session, header, kind, group, route);
  if (header.size)
    if (TransferTask* task = line.current_task()) task->total_bytes = *header.size;
}

void on(Line& line, const events::ItemProgress& progress) {
  apply_item_progress(line, progress.done, progress.total);
  if (progress.batch) on(line, events::BatchProgress{*progress.batch});
}

void on(Line& line, const events::ItemSaved& saved) {
  if (!line.receiver) return;
  record_received(line.state, line.session(), saved.kind, saved.path, saved.destination,
                  saved.size);
  if (line.in_group)
    line.saved_destination = &saved.destination;
  else
    show_received(line.state, saved.destination);
}

void on(Line& line, const events::FilesStarted& run) {
  const size_t count = run.files.size();
  events::ItemStarted& start = line.run_started;
  auto start_file = [&](size_t i) {
    const events::RunFile& file = run.files[i];
    start.kind = "file";
    start.path.assign(run.folder).append("/").append(file.name);
    start.size = file.size;
    on(line, std::as_const(start));
    if (run.received) on(line, events::ItemProgress{file.size, file.size});
  };
  if (count == 0) return;
  start_file(0);
  if (count == 1) return;
  // The files between the first and the last take over the moving file's row one after another
  // and are done when the next begins: what each leaves is its count and bytes (on a sender), its
  // path among the finished ones, and the samples of the row's rate window. The last one names
  // itself on the row. A start that would do more than that (a first item, a new row, a side
  // that does not move files this way) takes every file as its own fact.
  TransferSession* session = line.session();
  TransferTask* row = line.in_group ? line.current_task() : nullptr;
  const bool fits = session && row && session->moving_file_row == row->id &&
                    row->group == line.group_in_place() && row->kind == ContentKind::File &&
                    session->first_item_at_ms != 0 &&
                    (line.sender ? !run.received : line.receiver && run.received);
  if (!fits) {
    for (size_t i = 1; i < count; ++i) start_file(i);
    return;
  }
  const Instant now = line.state.now();
  std::string& path = start.path;
  for (size_t i = 1; i + 1 < count; ++i) {
    // The file before, done now: on a sender its bytes and path count as sent.
    const uint64_t before = run.files[i - 1].size;
    if (line.sender) {
      session->completed_item_bytes = util::saturating_add(session->completed_item_bytes, before);
      path.assign(run.folder).append("/").append(run.files[i - 1].name);
      session->completed_paths.insert(path);
    }
    row->rate_base_bytes = util::saturating_add(row->rate_base_bytes, before);
    row->speed = row->throughput.sample_at(row->rate_base_bytes, now);
    if (run.received)
      row->speed = row->throughput.sample_at(
          util::saturating_add(row->rate_base_bytes, run.files[i].size), now);
  }
  // The row names the file before the last, for the last to close and take over.
  const events::RunFile& before_last = run.files[count - 2];
  row->path.assign(run.folder).append("/").append(before_last.name);
  row->total_bytes = before_last.size;
  start_file(count - 1);
}

void on(Line& line, const events::ItemsDone& run) {
  for (const events::DoneItem& item : run.items)
    on(line, events::ItemProgress{item.size, item.size, item.batch});
}

void on(Line& line, const events::FilesSaved& run) {
  if (!line.receiver || run.files.empty()) return;
  record_received_files(line.state, line.session(), run, line.run_saved_path,
                        line.run_saved_destination);
  if (line.in_group)
    line.saved_destination = &line.run_saved_destination;
  else
    show_received(line.state, line.run_saved_destination);
}

void on(Line& line, const events::ReceiveFinished& finished) {
  if (!line.receiver) return;
  AppState& state = line.state;
  bool success = finished.verified;
  std::string group = line.group();
  if (success) {
    if (TransferSession* session = line.session())
      session->transferred_bytes = session->total_bytes;
    for (TransferTask& task : state.receive_tasks) {
      if (task.group != group || is_terminal_status(task.status)) continue;
      task.status = TaskStatus::Complete;
      task.done_bytes = task.total_bytes;
      reset_task_speed(task, state.now());
    }
    state.status_text = "接收任务已完成";
  } else {
    TransferSession* session = line.session();
    Wording message =
        session && !session->last_error.empty() ? session->last_error : "接收项目校验失败";
    if (session) session->last_error = message;
    set_task_group_failure(state, group, message);
    state.status_text = message;
    show_toast(state, message);
  }
  if (TransferSession* session = line.session()) session->progress_task_id.reset();
  append_receive_history(state, line.key, success, false);
  schedule_task_archive(state, group);
}

void on(Line& line, const events::SendFinished&) {
  if (!line.sender) return;
  // The send is finished here once; its child's exit then finds no session to finish again.
  TransferSession* session = line.session();
  if (!session) return;
  session->batch_succeeded = true;
  finish_send_session(line.state, line.key, true);
  line.state.status_text = "发送成功";
}

void on(Line& line, const events::RouteChosen& chosen) {
  const TransferRoute method =
      chosen.route == events::Route::Direct ? TransferRoute::Direct : TransferRoute::Relay;
  std::string group = line.group();
  if (TransferSession* session = line.session()) {
    session->method = method;
    session->path_reported = true;
  }
  if (line.receiver)
    line.state.status_text =
        method == TransferRoute::Direct ? "已建立 P2P 直连" : "当前通过中继传输";
  for (TransferTask& task : line.tasks())
    if (task.group == group && !is_terminal_status(task.status)) task.method = method;
}

void on(Line& line, const events::PathWaiting& fact) {
  if (TransferSession* session = line.session()) session->path_waiting = fact.waiting;
}

}  // namespace line_forms
}  // namespace ui
