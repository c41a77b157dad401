#include "ui/process/send_starter.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "core/numbered_name.h"
#include "ui/composer/send_list.h"
#include "ui/process/archive_speeds.h"
#include "ui/process/command_lines.h"
#include "ui/process/launch.h"
#include "ui/process/line_interpreter.h"
#include "ui/process/rooms.h"
#include "ui/process/task_groups.h"
#include "ui/shell/clock_ids.h"
#include "util/encoding.h"
#include "util/saturating.h"
#include "util/utf8.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kItemLimit = 100000;
constexpr uint64_t kByteLimit = 21474836480ull;
constexpr std::string_view kPlanWriteFailed = "无法启动发送任务：写入发送计划失败。";
constexpr std::string_view kOffline =
    "对方设备当前不在线。请确认设备已开机、联网并打开 RarorUvud，然后重试。";

using util::saturating_add;

// Entries below a folder item itself: its subfolders and its files.
uint64_t folder_entries(const FolderStats& stats) {
  return saturating_add(stats.folders > 0 ? stats.folders - 1 : 0, stats.files);
}

bool is_regular_file(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool refuse(AppState& state, std::string text) {
  state.notice = std::move(text);
  return false;
}

// What the send goes to, resolved from the selected card.
struct SendTarget {
  std::string name;
  std::string label;
  std::optional<std::string> favorite_key;
  std::optional<std::string> ticket;
  std::optional<std::string> room_key;
  std::string code;
};

std::optional<SendTarget> resolve_target(const AppState& state) {
  const std::string& selected = state.selected_device;
  if (selected.starts_with("favorite:")) {
    std::string key = selected.substr(9);
    if (auto it = state.favorites.find(key); it != state.favorites.end()) {
      SendTarget target;
      target.name = target.label = it->second.alias;
      target.favorite_key = key;
      target.ticket = it->second.ticket;
      target.code = it->second.code;
      return target;
    }
  }
  auto peer = state.lan_peers.find(selected);
  if (peer == state.lan_peers.end()) return std::nullopt;
  SendTarget target;
  target.name = target.label = peer->second.name;
  target.ticket = peer->second.ticket;
  if (peer->second.room_code) {
    target.code = *peer->second.room_code;
    target.label = fmt::format("配对码 {}", target.code);
  }
  if (peer->second.room_process_key) target.room_key = *peer->second.room_process_key;
  return target;
}

// The counters a send session carries, from its items and their folder statistics.
struct SendCounters {
  uint64_t total_items = 0, total_files = 0, total_bytes = 0, text_bytes = 0, image_count = 0;
};

}  // namespace

std::vector<std::string> unique_top_level_names(const std::vector<Attachment>& items) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const auto& item : items) {
    std::string name = utf8::to_valid(fs::path(item.path).filename().string());
    std::string unique = name;
    // The engine's own numbering, so these names are the ones its lines report.
    for (uint64_t n = 1; taken.contains(util::lower_ascii(unique)); ++n) {
      unique = engine::storage::numbered_name(name, n);
    }
    taken.insert(util::lower_ascii(unique));
    names.push_back(std::move(unique));
  }
  return names;
}

bool start_send(AppState& state, const std::string& text) {
  const FolderFilterRules filter = active_folder_filter(state);
  std::vector<Attachment> list = deduplicate_attachments(state.attachments);
  std::map<std::string, FolderStats> stats;
  for (const auto& item : list) {
    std::error_code error;
    if (fs::is_directory(item.path, error))
      stats[normalized_path_key(item.path)] = scan_folder_stats_with_filter(item.path, filter);
  }
  auto stats_of = [&](const Attachment& item) -> const FolderStats* {
    auto it = stats.find(normalized_path_key(item.path));
    return it == stats.end() ? nullptr : &it->second;
  };

  const bool has_text = !util::trim(text).empty();
  uint64_t item_count = has_text ? 1 : 0;
  uint64_t byte_count = has_text ? text.size() : 0;
  for (const auto& item : list) {
    const FolderStats* folder = stats_of(item);
    if (folder) {
      item_count = saturating_add(item_count, folder_entries(*folder));
      byte_count = saturating_add(byte_count, folder->bytes);
    } else if (!item.is_folder()) {
      item_count = saturating_add(item_count, 1);
      byte_count = saturating_add(byte_count, attachment_size(item));
    }
  }
  if (item_count > kItemLimit) return refuse(state, state.text("发送项目超过 10 万个。"));
  if (byte_count > kByteLimit) return refuse(state, state.text("发送总量超过 20 GiB。"));

  std::optional<SendTarget> target = resolve_target(state);
  if (!target) return refuse(state, "请先选择一个局域网设备或已创建的发送配对。");
  if (state.setting("connectionMode") == "lan" &&
      (target->favorite_key || target->room_key || !target->ticket))
    return refuse(state, state.text("仅局域网模式只能向同一局域网中发现的设备发送。"));

  state.attachments = list;
  if (!has_text && list.empty()) return refuse(state, "请先输入文本、粘贴图片或添加文件和文件夹。");
  std::vector<Attachment> items;
  if (has_text) {
    Attachment item;
    item.path = (state.data_dir / "memory-payloads" /
                 fmt::format("text-{}-{}.txt", state.now_ms(), new_id()))
                    .string();
    item.kind = ContentKind::Text;
    item.in_memory = true;
    item.payload = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
    items.push_back(std::move(item));
  }
  items.insert(items.end(), list.begin(), list.end());

  SendCounters counters;
  counters.total_bytes = byte_count;
  bool sends_file_or_bytes = false;
  for (const auto& item : items) {
    if (const FolderStats* folder = stats_of(item)) {
      counters.total_files = saturating_add(counters.total_files, folder->files);
      // The cards count what a folder holds as files; its subfolders are no items of their own.
      counters.total_items = saturating_add(counters.total_items, folder->files);
      continue;
    }
    if (item.is_folder()) continue;
    bool regular = !item.in_memory && is_regular_file(item.path);
    if (regular || item.in_memory) {
      counters.total_items = saturating_add(counters.total_items, 1);
      sends_file_or_bytes = true;
    }
    if (regular && (item.kind == ContentKind::File || item.kind == ContentKind::Image))
      counters.total_files = saturating_add(counters.total_files, 1);
    if (item.kind == ContentKind::Text)
      counters.text_bytes = saturating_add(counters.text_bytes, attachment_size(item));
    if (item.kind == ContentKind::Image) counters.image_count++;
  }
  if (counters.total_files == 0 && !has_text && !sends_file_or_bytes) {
    bool folders_hold_files = false;
    for (const auto& item : items) {
      if (!stats_of(item)) continue;
      uint64_t files = item.folder_stats ? item.folder_stats->files
                                         : scan_folder_stats_with_filter(item.path, {}).files;
      folders_hold_files = folders_hold_files || files > 0;
    }
    if (folders_hold_files)
      return refuse(state, state.text("过滤规则排除了全部文件，请调整规则后重试。"));
  }

  std::map<std::string, FolderTransferInfo> folders;
  std::vector<std::string> names = unique_top_level_names(items);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].is_folder() || stats_of(items[i])) {
      const FolderStats* folder = stats_of(items[i]);
      folders[names[i]] =
          folder ? FolderTransferInfo{folder->files, folder->bytes} : FolderTransferInfo{};
    }

  auto fill_session = [&](TransferSession& session) {
    session.attachments = items;
    session.folders = folders;
    session.partner = target->label;
    session.target = target->label;
    session.total_items = counters.total_items;
    session.total_files = counters.total_files;
    session.total_bytes = counters.total_bytes;
    session.text_bytes = counters.text_bytes;
    session.image_count = counters.image_count;
    session.resumed_bytes = 0;
    session.first_item_at_ms = 0;
  };
  auto make_task = [&](const std::string& group, const char* status) {
    TransferTask task;
    task.group = group;
    task.title = items.size() == 1 ? attachment_name(items.front())
                                   : fmt::format("{} 个待发送项目", items.size());
    task.status = status;
    task.partner = target->label;
    task.target = target->label;
    task.id = state.zori_task_id++;
    for (const auto& item : items)
      task.total_bytes = saturating_add(task.total_bytes, attachment_size(item));
    task.throughput = throughput::ThroughputWindow::started_at(state.now());
    task.started_at_ms = state.now_ms();
    task.batch = items.size() > 1;
    state.send_tasks.push_back(std::move(task));
    return state.send_tasks.back().id;
  };
  std::string plan;
  sender_plan(plan, items, filter);

  if (target->room_key) {
    const std::string key = *target->room_key;
    auto session = state.sessions.find(key);
    if (session == state.sessions.end()) return refuse(state, "发送配对已关闭，请重新创建。");
    auto process = state.processes.find(key);
    if (!session->second.ready || session->second.plan_sent || process == state.processes.end())
      return refuse(state, "发送配对尚未准备好，请稍后再试。");
    discard_archived_successful_send_tasks(state);
    fill_session(session->second);
    session->second.folder_completed.clear();
    session->second.completed_paths.clear();
    session->second.task_id = make_task(key, "等待对方接收");
    if (!start_plan_write(process->second, std::move(plan), key, state.events,
                          std::string(kPlanWriteFailed))) {
      state.notice = std::string(kPlanWriteFailed);
      session->second.last_error = std::string(kPlanWriteFailed);
      stop_process(state, key);
      return false;
    }
    session->second.plan_sent = true;
    remove_host_pairing_card(state, key);
    set_sender_status(state, key, "正在准备文件");
  } else {
    if (target->favorite_key) {
      const FavoriteDevice* favorite = nullptr;
      if (auto it = state.favorites.find(*target->favorite_key); it != state.favorites.end())
        favorite = &it->second;
      if (!favorite) return refuse(state, "常用设备已删除，请重新选择。");
      if (!favorite->ticket)
        return refuse(state, favorite->needs_repair ? std::string("远端身份已变化，请重新配对。")
                                                    : state.text(kOffline));
    } else if (!target->ticket) {
      return refuse(state, state.text(kOffline));
    }
    const std::string key = "send:" + new_id();
    discard_archived_successful_send_tasks(state);
    TransferSession session;
    session.task_id = make_task(key, "等待连接");
    session.group = key;
    session.code = target->code;
    fill_session(session);
    state.sessions[key] = std::move(session);
    Arguments args =
        target->favorite_key
            ? send_to_paired_args(state, target->code,
                                  state.favorites.at(*target->favorite_key).endpoint_id)
            : send_to_ticket_args(state, *target->ticket);
    set_sender_status(state, key, "正在准备文件");
    if (!launch_core(state, key, std::move(args), fmt::format("发送到 {}", target->name))) {
      state.sessions.erase(key);
      std::erase_if(state.send_tasks, [&](const TransferTask& task) { return task.group == key; });
      return false;
    }
    if (!start_plan_write(state.processes.at(key), std::move(plan), key, state.events,
                          std::string(kPlanWriteFailed))) {
      state.notice = std::string(kPlanWriteFailed);
      stop_process(state, key);
      return false;
    }
  }

  state.attachments.clear();
  schedule_folder_filter_preview(state);
  if (!state.send_tasks.empty())
    update_transfer_activity_status(state, state.send_tasks.back().group);
  return true;
}

bool handle_plan_write_failure(AppState& state, const std::string& key, std::string_view line) {
  constexpr std::string_view kErrorPrefix = "ERROR: ";
  if (!line.starts_with(kErrorPrefix) || line.substr(kErrorPrefix.size()) != kPlanWriteFailed)
    return false;
  const std::string_view kind = process_kind(key);
  if (kind != "send" && kind != "host") return false;
  state.notice = std::string(kPlanWriteFailed);
  stop_process(state, key);
  return true;
}

}  // namespace ui
