// Item headers, sizes, progress, saved items, results and the connection path of a transfer.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <utility>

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

using line_forms::contains;
using line_forms::first_word;
using line_forms::Line;
using line_forms::number;
using line_forms::starts_with;

std::string_view after(std::string_view t, std::string_view prefix) {
  return t.substr(prefix.size());
}

struct ItemHeader {
  std::string kind_word;
  std::string path;
};

std::optional<ItemHeader> read_item_header(std::string_view t) {
  constexpr std::string_view kHeader = "=== item #";
  if (!starts_with(t, kHeader)) return std::nullopt;
  size_t colon = t.find(": ", kHeader.size());
  if (colon == std::string_view::npos) return std::nullopt;
  size_t bar = t.find(" | ", colon + 2);
  if (bar == std::string_view::npos) return std::nullopt;
  ItemHeader header;
  header.kind_word = std::string(util::trim(t.substr(colon + 2, bar - colon - 2)));
  std::string_view path = t.substr(bar + 3);
  while (path.ends_with(" ===")) path.remove_suffix(4);
  header.path = std::string(path);
  return header;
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

TransferTask* task_with_id(std::vector<TransferTask>& tasks, uint64_t id) {
  auto it = std::find_if(tasks.begin(), tasks.end(),
                         [&](const TransferTask& task) { return task.id == id; });
  return it == tasks.end() ? nullptr : &*it;
}

void close_previous_item(Line& line, TransferSession* session) {
  if (!session || !session->progress_task_id) return;
  TransferTask* previous = task_with_id(line.tasks(), *session->progress_task_id);
  if (!previous) return;
  // A top-level folder's task stays open while the files inside it follow.
  if (previous->kind == ContentKind::Folder && !contains(previous->path, "/")) return;
  previous->status = "完成";
  previous->done_bytes = previous->total_bytes;
  if (line.sender && previous->kind != ContentKind::Folder)
    session->completed_paths.insert(previous->path);
}

void start_sent_item(Line& line, TransferSession* session, const ItemHeader& header,
                     ContentKind kind, const std::string& group, const std::string& route) {
  AppState& state = line.state;
  TransferTask task;
  task.id = state.zori_task_id++;
  bool top_level_folder = kind == ContentKind::Folder && !contains(header.path, "/");
  if (kind == ContentKind::Text) {
    if (const Attachment* text = attachment_named(
            session, header.path, [](const Attachment& a) { return a.kind == ContentKind::Text; });
        text && text->payload)
      task.note = utf8::to_valid(std::string_view(
          reinterpret_cast<const char*>(text->payload->data()), text->payload->size()));
  } else if (kind == ContentKind::Image) {
    if (const Attachment* image = attachment_named(
            session, header.path, [](const Attachment& a) { return a.kind == ContentKind::Image; }))
      task.preview = image->icon;
  }
  task.location = header.path;
  if (top_level_folder) {
    if (const Attachment* folder = attachment_named(
            session, header.path, [](const Attachment& a) { return a.is_folder(); }))
      task.location = utf8::to_valid(folder->path);
  }
  if (session) {
    if (session->task_id) {
      uint64_t placeholder = *session->task_id;
      std::erase_if(state.send_tasks,
                    [&](const TransferTask& row) { return row.id == placeholder; });
    }
    session->task_id.reset();
    session->progress_task_id = task.id;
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
  task.status = route == "中继" ? "中继发送中" : "传输中";
  task.method = route;
  task.started_at_ms = state.now_ms();
  task.kind = kind;
  state.send_tasks.push_back(std::move(task));
  state.status_text = format_translation("正在传输：{0}", std::vector<std::string>{header.path});
  update_transfer_activity_status(state, line.key);
}

void start_received_item(Line& line, TransferSession* session, const ItemHeader& header,
                         ContentKind kind, const std::string& group, const std::string& route) {
  AppState& state = line.state;
  uint64_t id;
  if (session && session->task_id) {
    id = *session->task_id;
  } else {
    id = state.zori_task_id++;
  }
  if (session) {
    session->progress_task_id = id;
    session->task_id.reset();
  }
  if (TransferTask* placeholder = task_with_id(state.receive_tasks, id)) {
    placeholder->title = task_item_name(kind, header.path);
    placeholder->path = header.path;
    placeholder->total_bytes = 0;
    placeholder->total_files = 0;
    placeholder->done_files = 0;
    placeholder->done_bytes = 0;
    placeholder->preview.reset();
    reset_task_speed(*placeholder, state.now());
    placeholder->status = route == "中继" ? "中继接收中" : "传输中";
    placeholder->method = route;
    placeholder->location = header.path;
    placeholder->kind = kind;
    placeholder->started_at_ms = state.now_ms();
  } else {
    TransferTask task;
    task.id = id;
    task.group = group;
    task.title = task_item_name(kind, header.path);
    task.path = header.path;
    task.throughput = throughput::ThroughputWindow::started_at(state.now());
    task.status = "传输中";
    task.method = route;
    task.location = header.path;
    task.partner = session ? session->partner : std::string();
    task.started_at_ms = state.now_ms();
    task.kind = kind;
    state.receive_tasks.push_back(std::move(task));
  }
  state.status_text = "正在接收文件";
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::optional<uint64_t> parse_mib_after(std::string_view text, std::string_view marker) {
  size_t at = text.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  size_t open = text.find(" (", at + marker.size());
  if (open == std::string_view::npos) return std::nullopt;
  size_t close = text.find(" MiB)", open + 2);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view figure = text.substr(open + 2, close - open - 2);
  double mib = 0;
  auto [end, error] = std::from_chars(figure.data(), figure.data() + figure.size(), mib);
  if (error != std::errc() || end != figure.data() + figure.size() || !std::isfinite(mib))
    return std::nullopt;
  double bytes = mib * 1048576.0;
  if (bytes <= 0) return 0;
  if (bytes >= 18446744073709551616.0) return UINT64_MAX;
  return uint64_t(bytes);
}

std::string decode_saved_item_log_field(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size();) {
    if (field.substr(i).starts_with("%25")) {
      out += '%';
      i += 3;
      continue;
    }
    if (field.substr(i).starts_with("%u") && i + 6 <= field.size() &&
        std::all_of(field.begin() + i + 2, field.begin() + i + 6, is_hex_digit)) {
      unsigned value = 0;
      std::from_chars(field.data() + i + 2, field.data() + i + 6, value, 16);
      if (value < 0xD800 || value > 0xDFFF) {
        utf8::append(out, char32_t(value));
        i += 6;
        continue;
      }
    }
    out += field[i];
    ++i;
  }
  return out;
}

namespace line_forms {

bool batch_summary(Line& line) {
  if (!line.sender || !starts_with(line.t, "sender-manifest-summary\t")) return false;
  auto json = nlohmann::json::parse(after(line.t, "sender-manifest-summary\t"), nullptr, false);
  if (json.is_discarded()) return true;
  TransferSession* session = line.session();
  if (!session) return true;
  // The cards and notifications count files, images and texts. The engine's "total_projects"
  // and its folders' "item_count" count every entry, subfolders included: a folder of 3,000
  // files in 31 folders would read 3,030 files.
  const uint64_t files = json_count(json, "total_files");
  const uint64_t images = json_count(json, "total_images");
  const uint64_t texts = uint64_t(
      std::count_if(session->attachments.begin(), session->attachments.end(),
                    [](const Attachment& item) { return item.kind == ContentKind::Text; }));
  session->total_items = util::saturating_add(util::saturating_add(files, images), texts);
  session->total_files = files;
  session->total_bytes = json_count(json, "total_bytes");
  session->text_bytes = json_count(json, "total_text_bytes");
  session->image_count = images;
  std::map<std::string, FolderTransferInfo> folders = json_folders(json);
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
  return true;
}

void batch_manifest(Line& line) {
  if (!starts_with(line.t, "batch manifest: ")) return;
  std::string_view rest = after(line.t, "batch manifest: ");
  size_t first_end = rest.find(", ");
  size_t last_start = rest.rfind(", ");
  auto files = number(first_word(rest.substr(0, first_end)));
  auto bytes =
      number(first_word(last_start == std::string_view::npos ? rest : rest.substr(last_start + 2)));
  TransferSession* session = line.session();
  if (!session) return;
  if (files) session->total_items = *files;
  if (bytes) session->total_bytes = *bytes;
  if (line.sender && session->task_id) {
    if (TransferTask* placeholder = task_with_id(line.state.send_tasks, *session->task_id)) {
      placeholder->total_bytes = session->total_bytes;
      placeholder->total_files = session->total_files;
    }
  }
}

void batch_progress(Line& line) {
  if (!line.sender || !starts_with(line.t, "sender-batch-progress-bytes: ")) return;
  auto bytes = number(util::trim(after(line.t, "sender-batch-progress-bytes: ")));
  if (!bytes) return;
  if (TransferSession* session = line.session()) session->transferred_bytes = *bytes;
  update_sender_batch_progress_speed(line.state, line.key, *bytes);
}

void item_header(Line& line) {
  auto header = read_item_header(line.t);
  if (!header) return;
  ContentKind kind = ContentKind::from_wire(header->kind_word);
  std::string group = line.group();
  TransferSession* session = line.session();
  std::string route = session ? session->method : "P2P";
  close_previous_item(line, session);
  if (session) {
    session->current_path = header->path;
    if (session->first_item_at_ms == 0) session->first_item_at_ms = line.state.now_ms();
    if (kind == ContentKind::Folder && !contains(header->path, "/") &&
        !session->folders.contains(header->path)) {
      FolderTransferInfo info;
      if (session->folders.empty()) info = {session->total_files, session->total_bytes};
      session->folders[header->path] = info;
    }
  }
  if (line.sender)
    start_sent_item(line, session, *header, kind, group, route);
  else
    start_received_item(line, session, *header, kind, group, route);
}

void item_size(Line& line) {
  auto size = parse_mib_after(line.t, "file: ");
  if (!size) size = parse_mib_after(line.t, "receiving: ");
  if (size) {
    if (TransferTask* task = line.current_task()) task->total_bytes = *size;
  }
  if (starts_with(line.t, "item-size-bytes: ")) {
    auto bytes = number(util::trim(after(line.t, "item-size-bytes: ")));
    TransferTask* task = line.current_task();
    if (bytes && task) task->total_bytes = *bytes;
  }
}

void item_progress(Line& line) {
  if (!starts_with(line.t, "item-progress-bytes: ")) return;
  std::string_view pair = util::trim(after(line.t, "item-progress-bytes: "));
  size_t slash = pair.find('/');
  if (slash == std::string_view::npos) return;
  auto done = number(pair.substr(0, slash));
  auto total = number(pair.substr(slash + 1));
  TransferTask* task = line.current_task();
  if (!done || !total || !task) return;
  // A sender pipelines small items: the progress of an earlier item can arrive after the next
  // item's header. A total that is not the current item's size belongs to the newest earlier
  // unfinished item of that size; with none, the line is not applied to the wrong row.
  if (task->total_bytes != 0 && task->total_bytes != *total) {
    auto& list = line.tasks();
    std::string group = line.group();
    TransferTask* earlier = nullptr;
    for (TransferTask& other : list) {
      if (&other == task) break;
      if (other.group == group && !other.batch && other.total_bytes == *total &&
          !is_terminal_status(other.status) && other.done_bytes <= *done)
        earlier = &other;
    }
    if (!earlier) return;
    task = earlier;
  }
  task->speed = sample_task_progress(*task, *done, *total, line.state.now(), line.session());
  task->done_bytes = *done;
  task->total_bytes = *total;
}

void saved_item(Line& line) {
  if (!line.receiver || !starts_with(line.t, "saved item: ")) return;
  std::string_view rest = after(line.t, "saved item: ");
  size_t first = rest.find('\t');
  if (first == std::string_view::npos) return;
  size_t second = rest.find('\t', first + 1);
  if (second == std::string_view::npos) return;
  record_received(line.state, line.key, decode_saved_item_log_field(rest.substr(0, first)),
                  decode_saved_item_log_field(rest.substr(first + 1, second - first - 1)),
                  decode_saved_item_log_field(rest.substr(second + 1)));
}

void receive_result(Line& line) {
  if (!line.receiver || !starts_with(line.t, "done:")) return;
  AppState& state = line.state;
  bool success = contains(line.t, "OK (hash matches)");
  std::string group = line.group();
  if (success) {
    if (TransferSession* session = line.session())
      session->transferred_bytes = session->total_bytes;
    for (TransferTask& task : state.receive_tasks) {
      if (task.group != group || is_terminal_status(task.status)) continue;
      task.status = "完成";
      task.done_bytes = task.total_bytes;
      reset_task_speed(task, state.now());
    }
    state.status_text = "接收任务已完成";
  } else {
    TransferSession* session = line.session();
    std::string message = session && !session->last_error.empty() ? session->last_error
                                                                  : state.text("接收项目校验失败");
    if (session) session->last_error = message;
    set_task_group_failure(state, group, message);
    state.status_text = message;
    show_toast(state, message);
  }
  if (TransferSession* session = line.session()) session->progress_task_id.reset();
  append_receive_history(state, line.key, success, false);
  schedule_task_archive(state, group);
}

void send_result(Line& line) {
  if (!line.sender || !starts_with(line.t, "batch result:")) return;
  // The send is finished here once; its child's exit then finds no session to finish again.
  TransferSession* session = line.session();
  if (!session) return;
  session->batch_succeeded = true;
  finish_send_session(line.state, line.key, true);
  line.state.status_text = "发送成功";
}

void connection_path(Line& line) {
  size_t at = line.t.find("] path: ");
  if (at == std::string_view::npos) return;
  std::string_view rest = line.t.substr(at + 8);
  std::vector<std::string_view> pieces = split(rest, " | ");
  std::string_view chosen = pieces.front();
  for (std::string_view piece : pieces) {
    if (util::trim(piece).ends_with("*")) {
      chosen = piece;
      break;
    }
  }
  chosen = util::trim(chosen);
  while (chosen.ends_with("*")) chosen.remove_suffix(1);
  chosen = util::trim(chosen);
  std::string method;
  if (starts_with(chosen, "DIRECT "))
    method = "P2P";
  else if (starts_with(chosen, "RELAY "))
    method = "中继";
  else
    return;
  std::string group = line.group();
  if (TransferSession* session = line.session()) {
    session->method = method;
    session->path_reported = true;
  }
  if (line.receiver)
    line.state.status_text = method == "P2P" ? "已建立 P2P 直连" : "当前通过中继传输";
  for (TransferTask& task : line.tasks())
    if (task.group == group && !is_terminal_status(task.status)) task.method = method;
}

}  // namespace line_forms
}  // namespace ui
