// Building the cards of the transfer-tasks window: one per task group, from its tasks and session.
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>

#include "ui/localisation/localisation.h"
#include "ui/tasks/failure_kinds.h"
#include "ui/tasks/task_rows.h"
#include "ui/values/content_kind.h"
#include "ui/values/format.h"
#include "ui/values/qt_values.h"
#include "ui/values/transfer_direction.h"
#include "ui/values/transfer_route.h"
#include "util/saturating.h"

namespace ui {
namespace {

using util::saturating_add;

bool is_item_task(const TransferTask& task) {
  return task.kind != ContentKind::Folder &&
         (!task.location.empty() || task.method == TransferRoute::Staging);
}

// What a task has moved: all of it once complete, else its count as long as it is below the size.
uint64_t task_bytes(const TransferTask& task) {
  if (task.status == TaskStatus::Complete) return task.total_bytes;
  return task.done_bytes < task.total_bytes || task.total_bytes == 0 ? task.done_bytes
                                                                     : task.total_bytes;
}

const TransferSession* session_of(const std::map<std::string, TransferSession>& sessions,
                                  const std::string& group) {
  if (auto it = sessions.find(group); it != sessions.end()) return &it->second;
  for (const auto& [key, session] : sessions)
    if (session.group == group) return &session;
  return nullptr;
}

bool exists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

std::string rate_text(double rate) {
  if (!(rate > 0)) rate = 0;
  if (rate >= 1048576) return fmt::format("{:.1f} MB/s", rate / 1048576);
  if (rate >= 1024) return fmt::format("{:.0f} KB/s", rate / 1024);
  return fmt::format("{:.0f} B/s", rate);
}

// Built in the card's language: the row's text is shown as it is, and a Chinese duration inside an
// English sentence would stay Chinese.
std::string duration_text(std::string_view language, uint64_t seconds) {
  auto filled = [&](std::string_view source, std::vector<std::string> values) {
    return ui_format(language, source, values);
  };
  if (seconds < 60) return filled("{} 秒", {std::to_string(seconds)});
  if (seconds >= 3600)
    return filled("{} 小时 {} 分",
                  {std::to_string(seconds / 3600), std::to_string(seconds % 3600 / 60)});
  return filled("{} 分 {} 秒", {std::to_string(seconds / 60), std::to_string(seconds % 60)});
}

const char* kind_label(ContentKind kind) {
  switch (kind) {
    case ContentKind::Folder:
      return "文件夹";
    case ContentKind::Text:
      return "文本";
    case ContentKind::Image:
      return "剪贴板图片";
    default:
      return "文件";
  }
}

std::optional<double> average_rate(const TransferSession& session, uint64_t total_bytes) {
  if (session.ended_at_ms <= session.first_item_at_ms || session.first_item_at_ms == 0)
    return std::nullopt;
  const uint64_t moved = total_bytes - std::min(total_bytes, session.resumed_bytes);
  if (moved == 0) return std::nullopt;
  return double(moved) * 1000.0 / double(session.ended_at_ms - session.first_item_at_ms);
}

// The states that end a card, in the order a card with several of them names it.
constexpr TaskStatus kEnds[] = {TaskStatus::Failed, TaskStatus::Cancelled, TaskStatus::Declined};

// What a card counts over its tasks, gathered in one walk of them: a card of 50,000 items is
// built on every publication, and a walk per count and per folder was most of a pass.
struct Tally {
  uint64_t item_tasks = 0, file_tasks = 0, loose_tasks = 0, loose_done = 0;
  uint64_t total_bytes = 0, moved = 0, text_bytes = 0, images = 0;
  bool has_text = false;
  // A top-level folder's task has completed.
  bool folder_complete = false;
  // One bit per status some task has.
  uint32_t statuses = 0;
  // Per folder of the card: the files inside it, those of them complete, and the largest counts
  // a task of the folder itself holds.
  std::vector<uint64_t> files, done, folder_task_files, folder_task_done;
};

// One group's tasks, oldest first, with what the card is built from.
class Card {
 public:
  Card(std::vector<const TransferTask*> tasks, const TransferSession* session, bool send,
       const std::string& language)
      : tasks_(std::move(tasks)), session_(session), send_(send), language_(language) {
    for (const auto* task : tasks_)
      if (!is_terminal_status(task->status)) active_ = task;
    collect_folders();
    tally();
  }

  TransferRow row(const std::string& group, bool expanded) const;
  // The item moving now, if any: its line is what the card shows when expanded.
  const TransferTask* moving_item() const;
  TransferItemRow item_line(const TransferTask& task, AppState& state) const;

 private:
  TaskStatus status() const;
  bool any_status(TaskStatus status) const {
    return (tally_.statuses >> unsigned(status) & 1u) != 0;
  }
  // The index of the card's folder of that name.
  std::optional<size_t> folder_index(std::string_view name) const {
    auto it = std::lower_bound(folders_.begin(), folders_.end(), name);
    if (it == folders_.end() || *it != name) return std::nullopt;
    return size_t(it - folders_.begin());
  }
  void collect_folders();
  void tally();
  std::string location() const;
  std::string ui(std::string_view source) const { return ui_text(language_, source); }

  std::vector<const TransferTask*> tasks_;
  const TransferSession* session_;
  bool send_;
  const std::string& language_;
  const TransferTask* active_ = nullptr;
  // Sorted, each once.
  std::vector<std::string> folders_;
  Tally tally_;
};

void Card::collect_folders() {
  std::set<std::string> names;
  if (session_)
    for (const auto& [name, info] : session_->folders) names.insert(name);
  for (const auto* task : tasks_)
    if (task->kind == ContentKind::Folder && !task->path.empty() &&
        task->path.find('/') == std::string::npos)
      names.insert(task->path);
  folders_.assign(names.begin(), names.end());
}

void Card::tally() {
  Tally& t = tally_;
  for (auto* counts : {&t.files, &t.done, &t.folder_task_files, &t.folder_task_done})
    counts->assign(folders_.size(), 0);
  for (const auto* task : tasks_) {
    const bool complete = task->status == TaskStatus::Complete;
    t.statuses |= 1u << unsigned(task->status);
    if (task->kind == ContentKind::Folder && complete) t.folder_complete = true;
    // Whether the path is one of the folders or lies in one; a file inside a folder counts
    // towards it and towards each folder around it.
    bool in_folder = false;
    if (!folders_.empty()) {
      if (auto i = folder_index(task->path)) {
        in_folder = true;
        if (task->kind == ContentKind::Folder) {
          t.folder_task_files[*i] = std::max(t.folder_task_files[*i], task->total_files);
          t.folder_task_done[*i] = std::max(t.folder_task_done[*i], task->done_files);
        }
      }
      const std::string_view path = task->path;
      for (size_t slash = path.find('/'); slash != std::string_view::npos;
           slash = path.find('/', slash + 1))
        if (auto i = folder_index(path.substr(0, slash))) {
          in_folder = true;
          if (task->kind != ContentKind::File) continue;
          ++t.files[*i];
          if (complete) ++t.done[*i];
        }
    }
    if (!is_item_task(*task)) continue;
    ++t.item_tasks;
    if (task->kind == ContentKind::File) ++t.file_tasks;
    t.total_bytes = saturating_add(t.total_bytes, task->total_bytes);
    if (send_ || !complete) t.moved = saturating_add(t.moved, task_bytes(*task));
    if (task->kind == ContentKind::Text) {
      t.has_text = true;
      t.text_bytes = saturating_add(t.text_bytes, task->total_bytes);
    }
    if (task->kind == ContentKind::Image) ++t.images;
    if (!in_folder) {
      ++t.loose_tasks;
      if (complete) ++t.loose_done;
    }
  }
}

TaskStatus Card::status() const {
  if (active_) return active_->status;
  for (TaskStatus ended : kEnds)
    if (any_status(ended)) return ended;
  return TaskStatus::Complete;
}

std::string Card::location() const {
  for (auto kind : {ContentKind::Folder, ContentKind::File})
    for (auto it = tasks_.rbegin(); it != tasks_.rend(); ++it) {
      const TransferTask& task = **it;
      if (task.kind != kind || task.status != TaskStatus::Complete || !exists(task.location))
        continue;
      if (kind == ContentKind::Folder && task.path.find('/') != std::string::npos) continue;
      return task.location;
    }
  return "";
}

TransferRow Card::row(const std::string& group, bool expanded) const {
  const TransferTask& first = *tasks_.front();
  const TransferTask& newest = *tasks_.back();
  const TaskStatus group_status = status();
  const bool complete = group_status == TaskStatus::Complete;

  uint64_t total_bytes = tally_.total_bytes, moved = tally_.moved, loose_done = tally_.loose_done;
  uint64_t text_bytes = tally_.text_bytes, images = tally_.images;
  const CompletedPaths::Counts* completed_paths =
      session_ ? &session_->completed_paths.counts(folders_) : nullptr;
  uint64_t base_count = tally_.item_tasks;
  if (session_) {
    base_count = std::max(base_count, session_->total_items);
    total_bytes = std::max(total_bytes, session_->total_bytes);
    text_bytes = std::max(text_bytes, session_->text_bytes);
    images = std::max(images, session_->image_count);
    // A receive has moved what is committed (its rows may have left the list) and the part of
    // the items still coming.
    moved =
        send_ ? session_->transferred_bytes
              : saturating_add(moved, std::max(session_->transferred_bytes, session_->saved_bytes));
    loose_done = std::max(loose_done, completed_paths->outside);
  }
  const uint64_t shown_bytes = complete ? total_bytes : std::min(moved, total_bytes);

  double rate = 0;
  std::string speed = ui("传输速度 0 MB/s");
  auto speed_of = [&](double bytes_per_second) {
    return ui_format(language_, "传输速度 {}", std::vector{rate_text(bytes_per_second)});
  };
  if (active_ && session_ && session_->path_waiting && !complete) {
    speed = ui("数据停滞，正在等待网络路径恢复");
  } else if (active_ && active_->throughput.has_rate()) {
    rate = active_->speed > 0 ? active_->speed : 0;
    speed = speed_of(rate);
  } else if (active_ && is_flowing(active_->status)) {
    speed = ui("传输速度计算中");
  } else if (complete && session_) {
    // A finished card shows its average: what this transfer moved over the time it took, without
    // the bytes a resumed item found on disk.
    if (auto average = average_rate(*session_, total_bytes)) speed = speed_of(*average);
  }

  uint64_t folder_files = 0, folder_done = 0;
  for (size_t i = 0; i < folders_.size(); ++i) {
    const std::string& folder = folders_[i];
    uint64_t files = tally_.files[i], done = tally_.done[i];
    if (session_) {
      if (auto it = session_->folders.find(folder); it != session_->folders.end())
        files = std::max(files, it->second.item_count);
      done = std::max(done, completed_paths->inside[i]);
      if (auto it = session_->folder_completed.find(folder); it != session_->folder_completed.end())
        done = std::max(done, it->second);
    }
    files = std::max(files, tally_.folder_task_files[i]);
    done = std::max(done, tally_.folder_task_done[i]);
    folder_files = saturating_add(folder_files, files);
    folder_done = saturating_add(folder_done, std::min(done, files));
  }
  const uint64_t session_files = session_ ? session_->total_files : 0;
  uint64_t total = std::max(base_count, session_files);
  if (!folders_.empty()) total = std::max(total, saturating_add(tally_.loose_tasks, folder_files));
  uint64_t completed = folders_.empty() ? loose_done : saturating_add(loose_done, folder_done);
  completed = complete ? total : std::min(completed, total);

  double fraction = 0;
  if (complete) {
    fraction = 1.0;
  } else if (total_bytes > 0) {
    fraction = std::min(double(shown_bytes) / double(total_bytes), 1.0);
  } else if (total == 0) {
    fraction = tally_.folder_complete ? 1.0 : 0.0;
  } else {
    double own = 0;
    if (active_ && active_->total_bytes > 0)
      own = double(std::min(active_->done_bytes, active_->total_bytes)) /
            double(active_->total_bytes);
    fraction = std::clamp((own + double(completed)) / double(total), 0.0, 1.0);
  }
  const int percent = complete ? 100 : std::clamp(int(std::floor(fraction * 100)), 0, 100);

  const bool cancelling = any_status(TaskStatus::Cancelling);
  bool show_progress = newest.method == TransferRoute::Staging || complete ||
                       is_flowing(group_status) ||
                       (group_status == TaskStatus::Cancelling && fraction > 0);

  std::string remaining;
  if (!active_ && group_status != TaskStatus::Complete) {
    // The card's end, failed before cancelled before declined.
    remaining = ui(status_text(group_status));
  } else if (active_ && active_->status == TaskStatus::Cancelling) {
    remaining = ui(status_text(TaskStatus::Cancelling));
  } else if (completed >= total && fraction >= 1.0) {
    remaining = ui("已完成");
  } else if (rate > 0 && moved < total_bytes) {
    double seconds = std::ceil(double(total_bytes - shown_bytes) / rate);
    remaining =
        ui_format(language_, "剩余约 {}",
                  std::vector{duration_text(language_, seconds > 0 ? uint64_t(seconds) : 0)});
  } else {
    remaining = ui("剩余时间计算中");
  }

  std::string progress;
  if (cancelling) {
    progress = ui(status_text(TaskStatus::Cancelling));
  } else if (group_status == TaskStatus::Failed) {
    progress = ui(send_ ? "发送失败" : "接收失败");
  } else if (any_status(TaskStatus::Cancelled)) {
    progress = ui(status_text(TaskStatus::Cancelled));
  } else if (any_status(TaskStatus::Declined)) {
    progress = ui(status_text(TaskStatus::Declined));
  } else if (total_bytes > 0) {
    progress = ui_format(
        language_, "已传 {} / {} · 总进度 {}%",
        std::vector{format_bytes(shown_bytes), format_bytes(total_bytes), std::to_string(percent)});
  } else {
    progress = ui("等待传输开始");
  }

  std::string detail = ui(status_text(group_status));
  std::string activity = session_ ? session_->activity_text.in(language_) : "";
  auto begin = activity.find_first_not_of(" \t\r\n\v\f");
  if (session_ && active_ && begin != std::string::npos) {
    detail = activity.substr(begin, activity.find_last_not_of(" \t\r\n\v\f") - begin + 1);
  } else if (group_status == TaskStatus::Failed) {
    // A failed card never shows progress; its reason would be lost behind the bare status.
    detail = ui(send_ ? "发送失败" : "接收失败");
    for (auto it = tasks_.rbegin(); it != tasks_.rend(); ++it)
      if (!(*it)->error.empty()) {
        detail = (*it)->error.in(language_);
        break;
      }
  } else if (!show_progress) {
    detail = ui(status_text(group_status));
  } else if (group_status == TaskStatus::Cancelling ||
             group_status == TaskStatus::PackagingStaging ||
             group_status == TaskStatus::Transferring || group_status == TaskStatus::Cancelled ||
             complete) {
    detail = ui(status_text(group_status));
  }

  // A staged send ends with its upload: the recipient has yet to collect it, so the card says
  // who may and that it waits, not that the transfer is done.
  if (complete && newest.method == TransferRoute::Staging) {
    detail = ui("仅对方设备可取");
    remaining = ui("等待对方取件");
  }

  std::vector<std::string> parts;
  auto part = [&](std::string_view source, const std::string& value) {
    parts.push_back(ui_format(language_, source, std::vector<std::string>{value}));
  };
  if (text_bytes > 0 || tally_.has_text) part("文本 {0}", format_bytes(text_bytes));
  if (images > 0) part("图片 {0} 张", std::to_string(images));
  // Files as the request counts them: the text and the images are told on their own.
  const uint64_t files = std::max(tally_.file_tasks, session_ ? session_->total_files : 0);
  if (files > 0) part("文件 {0} 个", std::to_string(files));
  if (!folders_.empty()) part("文件夹 {0} 个", std::to_string(folders_.size()));
  if (total_bytes > 0) part("共 {0}", format_bytes(total_bytes));
  std::string summary;
  for (const auto& text : parts) summary += (summary.empty() ? "" : " · ") + text;
  if (parts.empty()) summary = ui("等待传输内容");

  TransferRow row;
  row.completed_count = qt(std::to_string(completed));
  row.detail = qt(detail);
  row.direction = qt(direction_word(send_ ? TransferDirection::Sent : TransferDirection::Received));
  row.expanded = expanded;
  // A count that takes in a folder's files, a text or an image is worded in items; one of files
  // alone in files.
  row.counts_items = !folders_.empty() || tally_.has_text || text_bytes > 0 || images > 0;
  row.fraction_done = float(fraction);
  row.id = qt(group);
  row.method = qt(route_key(newest.method));
  row.route = int(newest.method);
  row.partner_name = qt(shown_label(language_, newest.partner));
  row.path = send_ ? "" : qt(location());
  row.can_open_location = !row.path.isEmpty();
  row.progress_text = qt(progress);
  row.progress_total = total_bytes > 0 ? float(total_bytes) : float(total);
  row.remaining_count = qt(std::to_string(total - completed));
  row.remaining_time = qt(remaining);
  row.show_progress = show_progress;
  row.speed = qt(speed);
  row.started_at = qt(format_timestamp(int64_t(first.started_at_ms), false));
  row.state = int(group_status);
  row.state_icon = qt(transfer_state_icon(group_status));
  row.status = qt(status_text(group_status));
  row.summary = qt(summary);
  row.total_count = qt(std::to_string(total));
  return row;
}

const TransferTask* Card::moving_item() const {
  const TransferTask* chosen = nullptr;
  if (session_ && session_->progress_task_id)
    for (const auto* task : tasks_)
      if (task->id == *session_->progress_task_id && task->kind != ContentKind::Folder &&
          !is_terminal_status(task->status))
        chosen = task;
  if (!chosen && active_ && active_->kind != ContentKind::Folder) chosen = active_;
  if (!chosen)
    for (auto it = tasks_.rbegin(); it != tasks_.rend() && !chosen; ++it)
      if ((*it)->kind != ContentKind::Folder && !(*it)->location.empty() &&
          !is_terminal_status((*it)->status))
        chosen = *it;
  return chosen;
}

TransferItemRow Card::item_line(const TransferTask& task, AppState& state) const {
  TransferItemRow line;
  if (task.kind == ContentKind::Text)
    line.name = qt(ui("文本消息"));
  else if (task.kind == ContentKind::Image)
    line.name = qt(ui("剪贴板图片"));
  else if (task.batch || is_from_peer_title(task.title))
    line.name = qt(ui_text_for_display(language_, task.title));
  else
    line.name = qt(shown_label(language_, task.title));
  if (task.total_bytes > 0) {
    uint64_t done = std::min(task.done_bytes, task.total_bytes);
    line.fraction_done = float(std::min(double(done) / double(task.total_bytes), 1.0));
    // done × 100 may not fit in 64 bits; the quotient is at most 100 anyway.
    uint64_t hundredfold = done > UINT64_MAX / 100 ? UINT64_MAX : done * 100;
    uint64_t percent = std::min<uint64_t>(hundredfold / task.total_bytes, 100);
    line.progress_percent = qt(std::to_string(percent));
    line.detail = qt(
        fmt::format("{} / {} · {}%", format_bytes(done), format_bytes(task.total_bytes), percent));
  } else {
    line.progress_percent = "0";
    line.detail = qt(task.method == TransferRoute::Staging ? ui(status_text(task.status))
                                                           : ui(kind_label(task.kind)));
  }
  line.kind = kind_word(task.kind, KindWordFor::ItemRow);
  line.path = qt(task.location);
  line.row_height = 34;
  line.row_id = qt(task.group);
  if ((task.kind == ContentKind::File || task.kind == ContentKind::Folder) &&
      !task.location.empty()) {
    if (auto icon = state.shell_file_icon(task.location, task.kind == ContentKind::Folder))
      line.shell_icon = *icon;
    line.has_shell_icon = !line.shell_icon.isNull();
  }
  line.state = int(task.status);
  line.state_icon = qt(transfer_state_icon(task.status));
  line.status = qt(status_text(task.status));
  return line;
}

}  // namespace

TaskRows task_rows(const std::vector<TransferTask>& tasks,
                   const std::map<std::string, TransferSession>& sessions,
                   const std::unordered_set<std::string>& expanded, bool send, AppState& state) {
  const std::string language = normalized_language(state.setting("language"));
  struct Group {
    std::string key;
    std::vector<const TransferTask*> tasks;
    uint64_t time = 0;
  };
  std::vector<Group> groups;
  std::map<std::string, size_t> index;
  // A group's tasks mostly follow each other in the list, so the last task's group is tried
  // before the index.
  size_t last = 0;
  for (const auto& task : tasks) {
    if (groups.empty() || groups[last].key != task.group) {
      auto [it, added] = index.try_emplace(task.group, groups.size());
      if (added) groups.push_back({task.group, {}, 0});
      last = it->second;
    }
    Group& group = groups[last];
    group.tasks.push_back(&task);
    group.time = std::max(group.time, task.started_at_ms);
  }
  auto earlier = [](const TransferTask* a, const TransferTask* b) {
    return a->started_at_ms < b->started_at_ms;
  };
  // Rows are added as their items start, so a group is nearly always in order already.
  for (auto& group : groups)
    if (!std::is_sorted(group.tasks.begin(), group.tasks.end(), earlier))
      std::stable_sort(group.tasks.begin(), group.tasks.end(), earlier);
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.time > b.time; });

  TaskRows rows;
  for (auto& group : groups) {
    const TransferSession* session = session_of(sessions, group.key);
    if (!session)
      if (auto kept = state.finished_sessions.find(group.key);
          kept != state.finished_sessions.end())
        session = &kept->second;
    Card card(std::move(group.tasks), session, send, language);
    bool open = expanded.contains(group.key);
    TransferRow row = card.row(group.key, open);
    // The line, with its file icon, is made only for a card that shows it: the moving item is
    // another file at nearly every pass of a large transfer.
    const TransferTask* moving = card.moving_item();
    row.can_expand = moving != nullptr;
    row.item_count = moving ? 1 : 0;
    row.detail_height = moving ? 38 + 34 : 0;
    if (moving && open) rows.items.push_back(card.item_line(*moving, state));
    rows.cards.push_back(std::move(row));
    rows.card_times.push_back(group.time);
  }
  return rows;
}

}  // namespace ui
