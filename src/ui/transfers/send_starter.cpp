#include "ui/transfers/send_starter.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <system_error>

#include "core/numbered_name.h"
#include "ui/composer/send_list.h"
#include "ui/state/transfer_tracking.h"
#include "ui/tasks/archive_speeds.h"
#include "ui/tasks/task_groups.h"
#include "ui/transfers/command_lines.h"
#include "ui/transfers/launch.h"
#include "ui/transfers/line_interpreter.h"
#include "ui/transfers/rooms.h"
#include "ui/values/clock_ids.h"
#include "ui/windows/windows.h"
#include "util/encoding.h"
#include "util/saturating.h"
#include "util/utf8.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kItemLimit = 100000;
constexpr uint64_t kByteLimit = 21474836480ull;
constexpr const char* kPlanWriteFailed = "无法启动发送任务：写入发送计划失败。";
constexpr const char* kOffline =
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

bool refuse(AppState& state, Wording text) {
  state.notice = std::move(text);
  return false;
}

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

// The send list's own count of a folder, while it still holds: no filter is in force (the list
// counts everything) and the folder is as it was when it was added.
std::optional<FolderStats> listed_folder_stats(const Attachment& item,
                                               const FolderFilterRules& filter) {
  if (!filter.empty() || !item.folder_stats || !item.folder_modified) return std::nullopt;
  std::error_code error;
  auto modified = fs::last_write_time(item.path, error);
  if (error || modified != *item.folder_modified) return std::nullopt;
  return item.folder_stats;
}

// A walk of every folder with the filter; blocking. A folder whose files the filter all left out
// is also counted without it, so that the send can tell so. Asked to stop, it ends early with
// counts that are not to be used.
UiEvent::SendFoldersCounted count_folders(uint64_t id, const std::vector<std::string>& paths,
                                          const FolderFilterRules& filter,
                                          const std::stop_token& stop = {}) {
  UiEvent::SendFoldersCounted counted;
  counted.preparation_id = id;
  for (const auto& path : paths) {
    if (stop.stop_requested()) break;
    const std::string key = normalized_path_key(path);
    FolderStats stats = scan_folder_stats_with_filter(path, filter, stop);
    if (stats.files == 0 && !filter.empty() &&
        scan_folder_stats_with_filter(path, {}, stop).files > 0)
      counted.filtered_out.insert(key);
    counted.stats[key] = stats;
  }
  return counted;
}

// The card of a send whose folders are still being counted.
struct PreparedCard {
  std::string key;
  uint64_t task_id = 0;
};

// The card's title for `count` items, the first of which is `first`.
std::string send_title(size_t count, const Attachment& first) {
  return count == 1 ? attachment_name(first) : fmt::format("{} 个待发送项目", count);
}

// The send, once every folder of it is counted: the limits, the target, the session, the card
// and the engine child. With `prepared`, the card made at the click becomes the send's card and
// its key the send's key.
bool send_counted(AppState& state, const std::string& text, const std::optional<SendTarget>& chosen,
                  const FolderFilterRules& filter, const std::map<std::string, FolderStats>& stats,
                  const std::set<std::string>& filtered_out,
                  const std::optional<PreparedCard>& prepared);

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

namespace {

bool send_counted(AppState& state, const std::string& text, const std::optional<SendTarget>& chosen,
                  const FolderFilterRules& filter, const std::map<std::string, FolderStats>& stats,
                  const std::set<std::string>& filtered_out,
                  const std::optional<PreparedCard>& prepared) {
  std::vector<Attachment> list = deduplicate_attachments(state.attachments);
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
  if (item_count > kItemLimit) return refuse(state, "发送项目超过 10 万个。");
  if (byte_count > kByteLimit) return refuse(state, "发送总量超过 20 GiB。");

  // A send prepared by a worker goes where the click chose, even if the card went meanwhile.
  std::optional<SendTarget> target = chosen ? chosen : resolve_target(state);
  if (!target) return refuse(state, "请先选择一个局域网设备或已创建的发送配对。");
  if (state.setting("connectionMode") == "lan" &&
      (target->favorite_key || target->room_key || !target->ticket))
    return refuse(state, "仅局域网模式只能向同一局域网中发现的设备发送。");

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
    // Files as the request counts them: images and texts are counted on their own.
    if (regular && item.kind == ContentKind::File)
      counters.total_files = saturating_add(counters.total_files, 1);
    if (item.kind == ContentKind::Text)
      counters.text_bytes = saturating_add(counters.text_bytes, attachment_size(item));
    if (item.kind == ContentKind::Image) counters.image_count++;
  }
  if (counters.total_files == 0 && !has_text && !sends_file_or_bytes) {
    bool folders_hold_files = false;
    for (const auto& item : items)
      if (stats_of(item) && filtered_out.contains(normalized_path_key(item.path)))
        folders_hold_files = true;
    if (folders_hold_files) return refuse(state, "过滤规则排除了全部文件，请调整规则后重试。");
  }

  FolderInfos folders;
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
  auto make_task = [&](const std::string& group, TaskStatus status) {
    TransferTask fresh;
    TransferTask* card = prepared ? task_with_id(state.send_tasks, prepared->task_id) : nullptr;
    TransferTask& task = card ? *card : fresh;
    task.group = group;
    task.title = send_title(items.size(), items.front());
    task.status = status;
    task.partner = target->label;
    task.target = target->label;
    if (!card) task.id = state.zori_task_id++;
    // The send's own total, folders by their counts: nothing is walked again here.
    task.total_bytes = counters.total_bytes;
    task.throughput = throughput::ThroughputWindow::started_at(state.now());
    task.started_at_ms = state.now_ms();
    task.batch = items.size() > 1;
    if (card) return card->id;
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
    session->second.completed_item_bytes = 0;
    session->second.task_id = make_task(key, TaskStatus::AwaitingReceiver);
    if (!start_plan_write(*state.workers, process->second, std::move(plan), key, state.events,
                          std::string(kPlanWriteFailed))) {
      state.notice = kPlanWriteFailed;
      session->second.last_error = kPlanWriteFailed;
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
        return refuse(state, favorite->needs_repair ? "远端身份已变化，请重新配对。" : kOffline);
    } else if (!target->ticket) {
      return refuse(state, kOffline);
    }
    const std::string key = prepared ? prepared->key : "send:" + new_id();
    discard_archived_successful_send_tasks(state);
    TransferSession session;
    session.task_id = make_task(key, TaskStatus::AwaitingConnection);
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
    if (!start_plan_write(*state.workers, state.processes.at(key), std::move(plan), key,
                          state.events, std::string(kPlanWriteFailed))) {
      state.notice = kPlanWriteFailed;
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

}  // namespace

bool start_send(AppState& state, const std::string& text) {
  const FolderFilterRules filter = active_folder_filter(state);
  std::vector<Attachment> list = deduplicate_attachments(state.attachments);
  std::map<std::string, FolderStats> stats;
  std::vector<std::string> uncounted;
  for (const auto& item : list) {
    std::error_code error;
    if (!fs::is_directory(item.path, error)) continue;
    if (auto listed = listed_folder_stats(item, filter))
      stats[normalized_path_key(item.path)] = *listed;
    else
      uncounted.push_back(item.path);
  }
  if (uncounted.empty())
    return send_counted(state, text, std::nullopt, filter, stats, {}, std::nullopt);

  // A folder to walk: the walk goes to a worker and the card says the send is being prepared.
  // What needs no count is refused at once.
  std::optional<SendTarget> target = resolve_target(state);
  if (!target) return refuse(state, "请先选择一个局域网设备或已创建的发送配对。");
  if (state.setting("connectionMode") == "lan" &&
      (target->favorite_key || target->room_key || !target->ticket))
    return refuse(state, "仅局域网模式只能向同一局域网中发现的设备发送。");
  const uint64_t id = state.preparing_send_counter++;
  const std::string key = target->room_key ? *target->room_key : "send:" + new_id();
  const size_t count = list.size() + (util::trim(text).empty() ? 0 : 1);
  TransferTask card;
  card.group = key;
  card.title = send_title(count, list.front());
  card.status = TaskStatus::PreparingFiles;
  card.partner = card.target = target->label;
  card.id = state.zori_task_id++;
  card.throughput = throughput::ThroughputWindow::started_at(state.now());
  card.started_at_ms = state.now_ms();
  card.batch = count > 1;
  PreparingSend preparing{text, list, *target, filter, std::move(stats), card.id, key};
  if (!state.workers->start("kavri-zori-send-count",
                            [events = state.events, id, uncounted, filter](std::stop_token stop) {
                              auto counted = count_folders(id, uncounted, filter, stop);
                              if (!stop.stop_requested()) push_event(events, std::move(counted));
                            })) {
    // No thread to spare: counted here, as late as it can be.
    auto counted = count_folders(id, uncounted, filter);
    preparing.stats.merge(counted.stats);
    return send_counted(state, text, target, filter, preparing.stats, counted.filtered_out,
                        std::nullopt);
  }
  state.send_tasks.push_back(std::move(card));
  state.preparing_sends[id] = std::move(preparing);
  state.attachments.clear();
  schedule_folder_filter_preview(state);
  state.status_text = "正在准备文件";
  update_transfer_activity_status(state, key);
  return true;
}

void finish_send_preparation(AppState& state, UiEvent::SendFoldersCounted counted,
                             AppWindow* main_window) {
  auto found = state.preparing_sends.find(counted.preparation_id);
  if (found == state.preparing_sends.end()) return;
  PreparingSend preparing = std::move(found->second);
  state.preparing_sends.erase(found);
  // Cancelled while it was being prepared: nothing is sent.
  const TransferTask* card = task_with_id(state.send_tasks, preparing.task_id);
  if (!card || is_terminal_status(card->status)) return;
  preparing.stats.merge(counted.stats);
  // The send goes on with the list of the click; what was added since stays listed.
  std::vector<Attachment> added = std::exchange(state.attachments, preparing.list);
  bool started =
      send_counted(state, preparing.text, preparing.target, preparing.filter, preparing.stats,
                   counted.filtered_out, PreparedCard{preparing.key, preparing.task_id});
  if (!started) {
    // A card the send did not take over goes; one it did ends with the send's own records.
    std::erase_if(state.send_tasks, [&](const TransferTask& task) {
      return task.id == preparing.task_id && task.status == TaskStatus::PreparingFiles;
    });
    // Given back as it was, with the text when the field has none.
    if (main_window && main_window->get_send_text().isEmpty())
      main_window->set_send_text(QString::fromStdString(preparing.text));
  }
  state.attachments.insert(state.attachments.end(), std::make_move_iterator(added.begin()),
                           std::make_move_iterator(added.end()));
  state.attachments = deduplicate_attachments(state.attachments);
  schedule_folder_filter_preview(state);
}

bool handle_plan_write_failure(AppState& state, const std::string& key,
                               const engine::events::Event& event) {
  const auto* failed = std::get_if<engine::events::TransferFailed>(&event);
  if (!failed || failed->detail != kPlanWriteFailed) return false;
  const std::string_view kind = process_kind(key);
  if (kind != "send" && kind != "host") return false;
  state.notice = kPlanWriteFailed;
  stop_process(state, key);
  return true;
}

}  // namespace ui
