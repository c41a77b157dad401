// What one saved item of a receive leaves in its session and its task row. The history file gets
// the receive as a whole when it finishes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "ui/composer/clipboard_images.h"
#include "ui/history/recorders.h"
#include "ui/tasks/task_groups.h"
#include "ui/tasks/task_rows.h"
#include "ui/values/completed_paths.h"
#include "ui/values/format.h"
#include "util/saturating.h"
#include "util/utf8.h"

namespace ui {
namespace {

uint64_t file_size_or_zero(const std::string& path) {
  std::error_code error;
  uint64_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// A received text is kept in the state and the history up to its first 1 MiB (never cutting a
// character); the file keeps all of it.
constexpr size_t kReceivedTextLimit = 1 << 20;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text(kReceivedTextLimit + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  if (text.size() > kReceivedTextLimit) {
    // Cut before the character that the limit would split, and only then.
    size_t cut = kReceivedTextLimit;
    while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}

bool is_folder_row(const TransferTask& task, const std::string& group, std::string_view path) {
  return task.group == group && task.kind == ContentKind::Folder && task.path == path;
}

TransferTask* receive_task(AppState& state, const std::string& group, std::string_view path) {
  auto it =
      std::find_if(state.receive_tasks.begin(), state.receive_tasks.end(),
                   [&](const TransferTask& task) { return is_folder_row(task, group, path); });
  return it == state.receive_tasks.end() ? nullptr : &*it;
}

// The saved top-level folder gets its row, with the counts the request announced.
void record_top_level_folder(AppState& state, TransferSession& session,
                             const std::string& manifest_path, const std::string& destination) {
  auto [entry, added] = session.folders.try_emplace(manifest_path);
  if (added) entry->second = {session.total_files, session.total_bytes};
  const FolderTransferInfo& info = entry->second;
  if (TransferTask* row = receive_task(state, session.group, manifest_path)) {
    row->location = destination;
    row->total_bytes = info.total_bytes;
    row->total_files = info.item_count;
    return;
  }
  TransferTask row;
  row.id = state.zori_task_id++;
  row.group = session.group;
  row.title = task_item_name(ContentKind::Folder, manifest_path);
  row.path = manifest_path;
  row.status = TaskStatus::Transferring;
  row.kind = ContentKind::Folder;
  row.location = destination;
  row.partner = session.partner;
  row.total_bytes = info.total_bytes;
  row.total_files = info.item_count;
  row.throughput = throughput::ThroughputWindow::started_at(state.now());
  row.started_at_ms = state.now_ms();
  state.receive_tasks.push_back(std::move(row));
}

// A newly saved item inside a top-level folder counts towards that folder's row: the first of
// the session's folders, in their order, that the path lies inside. Its beginnings up to each
// '/' are looked up, shortest first (the order a folder inside another sorts in), instead of
// comparing the path with every folder.
void count_in_folder(AppState& state, TransferSession& session, std::string_view manifest_path,
                     uint64_t added = 1) {
  for (size_t slash = manifest_path.find('/'); slash != std::string::npos;
       slash = manifest_path.find('/', slash + 1)) {
    const std::string_view folder = std::string_view(manifest_path).substr(0, slash);
    if (!session.folders.contains(folder)) continue;
    auto counted = session.folder_completed.find(folder);
    if (counted == session.folder_completed.end())
      counted = session.folder_completed.emplace(std::string(folder), 0).first;
    const uint64_t saved = counted->second += added;
    // The row found last time is looked at first: rows move only when the list is cut back.
    std::vector<TransferTask>& rows = state.receive_tasks;
    TransferTask* row = nullptr;
    if (size_t hint = session.folder_row_hint;
        hint < rows.size() && is_folder_row(rows[hint], session.group, folder))
      row = &rows[hint];
    else if ((row = receive_task(state, session.group, folder)))
      session.folder_row_hint = size_t(row - rows.data());
    if (row) row->done_files = saved;
    return;
  }
}

// The row of the file inside a folder saved last, made the first time, now naming this file.
TransferTask* saved_file_row(AppState& state, TransferSession& session,
                             const std::string& manifest_path) {
  TransferTask* row =
      session.saved_file_row ? task_with_id(state.receive_tasks, *session.saved_file_row) : nullptr;
  if (!row || row->group != session.group) {
    row = &state.receive_tasks.emplace_back();
    row->id = state.zori_task_id++;
    row->group = session.group;
    row->kind = ContentKind::File;
    row->method = session.method;
    row->partner = session.partner;
    row->throughput = throughput::ThroughputWindow::started_at(state.now());
    session.saved_file_row = row->id;
  }
  row->title = task_item_name(ContentKind::File, manifest_path);
  row->path = manifest_path;
  row->started_at_ms = state.now_ms();
  return row;
}

}  // namespace

void record_received(AppState& state, const std::string& key, const std::string& kind,
                     const std::string& manifest_path, const std::string& destination,
                     std::optional<uint64_t> known_size) {
  auto found = state.sessions.find(key);
  record_received(state, found == state.sessions.end() ? nullptr : &found->second, kind,
                  manifest_path, destination, known_size);
}

void record_received(AppState& state, TransferSession* session, const std::string& kind,
                     const std::string& manifest_path, const std::string& destination,
                     std::optional<uint64_t> known_size) {
  ContentKind content = ContentKind::from_wire(kind);
  const uint64_t size = known_size ? *known_size : file_size_or_zero(destination);
  bool top_level_folder =
      content == ContentKind::Folder && manifest_path.find('/') == std::string::npos;

  std::string text;
  std::optional<QImage> preview;
  if (content == ContentKind::Text) {
    text = read_text(destination);
    state.last_received_text = text;
  } else if (content == ContentKind::Image) {
    preview = load_image_preview(destination);
  }
  bool folder_expects_items = false;
  if (session) {
    // A repeated line for the same item counts its bytes once. Folders are no files of the
    // card's counts.
    if (content != ContentKind::Folder && session->completed_paths.insert(manifest_path)) {
      session->saved_bytes =
          size > UINT64_MAX - session->saved_bytes ? UINT64_MAX : session->saved_bytes + size;
      count_in_folder(state, *session, manifest_path);
    }
    if (content == ContentKind::Text) session->collected_texts.push_back(text);
    if (top_level_folder) {
      record_top_level_folder(state, *session, manifest_path, destination);
      folder_expects_items = session->folders[manifest_path].item_count > 0;
    }
    // Saved-item lines may come after later items began, a whole group of them: the row is
    // found by its path, first where the last saved item's row leads, else from the newest end.
    std::vector<TransferTask>& rows = state.receive_tasks;
    auto fits = [&](const TransferTask& task) {
      return task.path == manifest_path && task.group == session->group;
    };
    TransferTask* row = nullptr;
    if (content == ContentKind::File && session->moving_file_row &&
        manifest_path.find('/') != std::string::npos) {
      // Files inside a folder share two rows. The moving file's row may still be this file's,
      // which is done now; the saved file's row takes it over either way, so that the card can
      // open the newest saved file's folder while the next file moves.
      if (TransferTask* moving = task_with_id(rows, *session->moving_file_row);
          moving && fits(*moving)) {
        moving->status = TaskStatus::Complete;
        moving->total_bytes = std::max(moving->total_bytes, size);
        moving->done_bytes = moving->total_bytes;
      }
      row = saved_file_row(state, *session, manifest_path);
    } else if (session->next_saved_row < rows.size() && fits(rows[session->next_saved_row])) {
      row = &rows[session->next_saved_row];
    } else if (auto found = std::find_if(rows.rbegin(), rows.rend(), fits); found != rows.rend()) {
      row = &*found;
    }
    if (row) {
      session->next_saved_row = size_t(row - rows.data()) + 1;
      if (!(top_level_folder && folder_expects_items)) row->status = TaskStatus::Complete;
      row->total_bytes = std::max(row->total_bytes, size);
      row->done_bytes = row->total_bytes;
      row->partner = session->partner;
      row->location = destination;
      row->note = text;
      row->preview = preview;
    }
  }
}

void record_received_files(AppState& state, TransferSession* session,
                           const engine::events::FilesSaved& run, std::string& path,
                           std::string& destination) {
  const size_t count = run.files.size();
  auto name_file = [&](size_t i) {
    path.assign(run.folder).append("/").append(run.files[i].name);
    destination.assign(run.destination).append("/").append(run.files[i].name);
  };
  auto record = [&](size_t i) {
    name_file(i);
    record_received(state, session, "file", path, destination, run.files[i].size);
  };
  if (count == 0) return;
  record(0);
  if (count == 1) return;
  // The files between the first and the last: the saved file's row takes each over and the last
  // names itself there, so only what each adds is kept (its path, its bytes, its count in the
  // folder, the largest size); the moving file's row is done when it was one of them.
  std::vector<TransferTask>& rows = state.receive_tasks;
  TransferTask* saved_row = session && session->moving_file_row && session->saved_file_row
                                ? task_with_id(rows, *session->saved_file_row)
                                : nullptr;
  if (!saved_row || saved_row->group != session->group) {
    for (size_t i = 1; i < count; ++i) record(i);
    return;
  }
  TransferTask* moving = task_with_id(rows, *session->moving_file_row);
  if (moving && moving->group != session->group) moving = nullptr;
  // Each file counts in the first of the session's folders it lies in, shortest first: the run's
  // own folder when it is one of them.
  const bool folder_counts = session->folders.contains(run.folder);
  uint64_t added = 0;
  for (size_t i = 1; i + 1 < count; ++i) {
    const uint64_t size = run.files[i].size;
    path.assign(run.folder).append("/").append(run.files[i].name);
    if (session->completed_paths.insert(path)) {
      session->saved_bytes = util::saturating_add(session->saved_bytes, size);
      if (folder_counts)
        ++added;
      else
        count_in_folder(state, *session, path);
    }
    if (moving && moving->path == path) {
      moving->status = TaskStatus::Complete;
      moving->total_bytes = std::max(moving->total_bytes, size);
      moving->done_bytes = moving->total_bytes;
    }
    saved_row->total_bytes = std::max(saved_row->total_bytes, size);
    saved_row->done_bytes = saved_row->total_bytes;
  }
  if (added > 0) count_in_folder(state, *session, path, added);
  record(count - 1);
}

void show_received(AppState& state, std::string_view destination) {
  // The last component, as a path's file name is, without building a path for each item.
  const std::string_view name = destination.substr(destination.rfind('/') + 1);
  state.status_text =
      Wording::sentence("已收到：{}", {safe_display_filename(utf8::to_valid(name))});
}

}  // namespace ui
