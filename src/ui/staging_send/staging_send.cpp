#include "ui/staging_send/staging_send.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include "staging/names.h"
#include "staging/upload.h"
#include "ui/composer/send_list.h"
#include "ui/devices/codes.h"
#include "ui/history/history_details.h"
#include "ui/localisation/localisation.h"
#include "ui/service_calls/private_runtime.h"
#include "ui/tasks/failure_details.h"
#include "ui/values/clock_ids.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFavoritePrefix = "favorite:";
constexpr const char* kNothingToStage = "请先添加要暂存发送的内容。";
constexpr std::string_view kPackageLabel = "暂存包";
constexpr auto kProgressSpacing = std::chrono::milliseconds(200);

using Items = std::vector<staging::StagingPackageInput>;

// Everything the upload thread needs, copied off the state.
struct UploadJob {
  staging::StagingUploadInput input;
  std::vector<HistoryItemRecord> records;
  uint64_t generation = 0;
  std::string alias;
  std::string receiver_endpoint_id;
  EventQueueHandle events;
};

std::vector<uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

bool is_edit_token(std::string_view token) {
  return token.size() == 48 && std::all_of(token.begin(), token.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

bool is_regular_file(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool is_folder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

util::Result<std::vector<uint8_t>> read_whole_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return util::fail(util::Error::from_errno(errno));
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>()};
  if (file.bad()) return util::fail(util::Error::from_errno(errno));
  return bytes;
}

std::string display_name(const AppState& state, const Attachment& item) {
  std::string last = fs::path(item.path).filename().string();
  if (!last.empty() && utf8::is_valid(last)) return last;
  switch (item.kind) {
    case ContentKind::Folder:
      return state.text("文件夹");
    case ContentKind::Text:
      return state.text("文本");
    case ContentKind::Image:
      return state.text("剪贴板图片");
    default:
      return state.text("文件");
  }
}

// A user's file or folder must not land in the folders the package keeps for texts and images.
std::string user_archive_name(const std::string& safe) {
  std::string lower = staging::ascii_lower(safe);
  if (lower == "__kavri_images" || lower == "__kavri_text") return "__kavri_user__/" + safe;
  return safe;
}

// Kept in the window's source words with the error's phrases worded, so that it shows in the
// window's language.
Wording packaging_failure(const util::Error& error) {
  return Wording::sentence("暂存内容打包失败：{0}",
                           {worded_detail(error.chain(), engine::events::detail_parts(error))});
}

// The first failure's text, or nothing when the entry became package items.
std::optional<Wording> add_entry(const AppState& state, const Attachment& item,
                                 StagingContent& content) {
  std::string name = display_name(state, item);
  std::string safe = staging::sanitize_file_name(name);
  switch (item.kind) {
    case ContentKind::Folder: {
      if (!is_folder(item.path)) return "找不到要暂存的文件夹，请重新添加后重试。";
      std::string archive = user_archive_name(safe);
      content.items.push_back(staging::StagingPackageInput::folder(archive));
      if (auto walked = collect_staging_folder(item.path, archive, content.items); !walked)
        return packaging_failure(walked.error());
      return std::nullopt;
    }
    case ContentKind::Text: {
      std::vector<uint8_t> bytes;
      if (item.in_memory) {
        bytes = *item.payload;
      } else {
        auto read = read_whole_file(item.path);
        if (!read) return packaging_failure(read.error());
        bytes = std::move(*read);
      }
      std::string archive = "__kavri_text/" + safe;
      if (!fs::path(safe).has_extension()) archive += ".txt";
      std::string text = utf8::to_valid(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      content.items.push_back(staging::StagingPackageInput::memory(archive, std::move(bytes)));
      content.records.push_back({name, "", "text", "", std::move(text)});
      return std::nullopt;
    }
    case ContentKind::Image: {
      std::string archive = "__kavri_images/" + safe;
      if (item.in_memory) {
        content.items.push_back(staging::StagingPackageInput::memory(archive, *item.payload));
      } else {
        if (!is_regular_file(item.path)) return "找不到要暂存的图片，请重新添加后重试。";
        content.items.push_back(staging::StagingPackageInput::file(archive, item.path));
      }
      content.records.push_back({name, "", "clipboard-image", item.path, ""});
      return std::nullopt;
    }
    default: {
      std::string archive = user_archive_name(safe);
      if (item.in_memory) {
        content.items.push_back(staging::StagingPackageInput::memory(archive, *item.payload));
      } else {
        if (!is_regular_file(item.path)) return "找不到要暂存的文件，请重新添加后重试。";
        content.items.push_back(staging::StagingPackageInput::file(archive, item.path));
      }
      content.records.push_back({name, "", "file", item.path, ""});
      return std::nullopt;
    }
  }
}

// Progress at most every 200 ms, and always the piece that completes the body.
staging::UploadProgress progress_reporter(const EventQueueHandle& events, uint64_t generation,
                                          std::string label) {
  auto last = std::make_shared<std::chrono::steady_clock::time_point>(
      std::chrono::steady_clock::now() - std::chrono::seconds(1));
  return [events, generation, label = std::move(label), last](uint64_t sent, uint64_t total) {
    auto now = std::chrono::steady_clock::now();
    if (now - *last < kProgressSpacing && sent < total) return;
    *last = now;
    push_event(events, UiEvent::StagingUploadProgress{generation, sent, total, label});
  };
}

void run_upload(UploadJob job) {
  auto cancel = job.input.cancel;
  auto result = run_on_private_runtime(staging::upload_package_with_cancel(std::move(job.input)),
                                       "could not start staging runtime: ");
  UiEvent::StagingSendResult event;
  event.upload_id = job.generation;
  if (result) {
    event.outcome = std::move(*result);
  } else {
    event.outcome = result.error().chain();
    event.parts = engine::events::detail_parts(result.error());
    event.cancelled = cancel && cancel->load();
  }
  event.items = std::move(job.records);
  event.target_label = std::move(job.alias);
  event.receiver_endpoint_id = std::move(job.receiver_endpoint_id);
  push_event(job.events, std::move(event));
}

}  // namespace

util::Result<void> collect_staging_folder(const fs::path& folder, const std::string& prefix,
                                          Items& items) {
  struct Entry {
    fs::directory_entry entry;
    std::string name;
    std::string key;
  };
  std::vector<Entry> entries;
  std::error_code error;
  fs::directory_iterator it(folder, error), end;
  for (; !error && it != end; it.increment(error)) {
    std::string name = utf8::to_valid(it->path().filename().string());
    std::string key = QString::fromStdString(name).toLower().toStdString();
    entries.push_back({*it, std::move(name), std::move(key)});
  }
  if (error)
    return util::fail(
        util::Error::from_os(error).context("read staging folder " + folder.string()));
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.key < b.key; });
  for (const Entry& e : entries) {
    fs::file_status status = e.entry.symlink_status(error);
    if (error) return util::fail(util::Error::from_os(error));
    if (fs::is_symlink(status)) continue;
    std::string archive = prefix + "/" + staging::sanitize_file_name(e.name);
    if (fs::is_regular_file(status)) {
      items.push_back(staging::StagingPackageInput::file(archive, e.entry.path()));
    } else if (fs::is_directory(status)) {
      items.push_back(staging::StagingPackageInput::folder(archive));
      if (auto walked = collect_staging_folder(e.entry.path(), archive, items); !walked)
        return walked;
    }
  }
  return {};
}

std::variant<StagingContent, Wording> build_staging_content(const AppState& state,
                                                            const std::string& text,
                                                            const std::vector<Attachment>& list) {
  StagingContent content;
  if (!util::trim(text).empty()) {
    content.items.push_back(
        staging::StagingPackageInput::memory("__kavri_text/text-1.txt", bytes_of(text)));
    content.records.push_back({state.text("文本消息"), "", "text", "", text});
  }
  for (const Attachment& item : list)
    if (auto failure = add_entry(state, item, content)) return std::move(*failure);
  return content;
}

bool start_staging_send(AppState& state, const std::string& text) {
  if (state.staging_upload_active) return false;
  auto refuse = [&](Wording notice) {
    state.notice = std::move(notice);
    return false;
  };
  if (!state.selected_device.starts_with(kFavoritePrefix))
    return refuse("暂存发送只支持已添加的常用设备。");
  auto favorite = state.favorites.find(state.selected_device.substr(kFavoritePrefix.size()));
  if (favorite == state.favorites.end()) return refuse("常用设备已删除，请重新选择。");
  const FavoriteDevice& device = favorite->second;
  if (device.needs_repair) return refuse("远端身份已变化，请重新配对。");
  if (!state.staging_capabilities.enabled) return refuse("服务器暂存功能当前不可用，请稍后重试。");
  std::vector<Attachment> list = deduplicate_attachments(state.attachments);
  if (util::trim(text).empty() && list.empty()) return refuse(kNothingToStage);
  auto built = build_staging_content(state, text, list);
  if (auto* failure = std::get_if<Wording>(&built)) return refuse(std::move(*failure));
  StagingContent content = std::move(std::get<StagingContent>(built));
  if (content.items.empty()) return refuse(kNothingToStage);
  std::string own_code = state.setting("remoteReceiveCode");
  std::string token = state.setting("remoteReceiveToken");
  if (!is_valid_identity_code(own_code) || !is_edit_token(token))
    return refuse("本机远程接收身份尚未就绪，请稍后重试。");
  std::optional<std::string> base_url;
  if (std::string url = state.setting("sendRendezvous"); !util::trim(url).empty()) base_url = url;

  uint64_t generation = state.staging_upload_id + 1;
  if (generation == 0) generation = 1;
  std::string key = "staging:" + std::to_string(generation);
  std::string label = state.text(kPackageLabel);
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  uint64_t previous_generation = state.staging_upload_id;
  state.staging_upload_id = generation;
  state.staging_cancel = cancel;
  state.staging_task_id = key;
  state.staging_sources.clear();
  for (const Attachment& item : list) state.staging_sources.emplace_back(item.path);
  state.staging_upload_active = true;
  state.staging_percent = 0;
  state.staging_work_status = status_text(TaskStatus::PackagingStaging);

  TransferTask task;
  task.id = state.zori_task_id++;
  task.group = key;
  task.title = label;
  task.partner = device.alias;
  task.target = device.alias;
  task.status = TaskStatus::PackagingStaging;
  task.method = TransferRoute::Staging;
  task.started_at_ms = state.now_ms();
  state.send_tasks.push_back(std::move(task));

  UploadJob job;
  job.input.items = std::move(content.items);
  job.input.sender_code = own_code;
  job.input.receiver_code = device.code;
  job.input.edit_token = token;
  job.input.receiver_endpoint_id = device.endpoint_id;
  job.input.rendezvous_url = base_url;
  job.input.cancel = cancel;
  job.input.progress = progress_reporter(state.events, generation, label);
  job.records = std::move(content.records);
  job.generation = generation;
  job.alias = device.alias;
  job.receiver_endpoint_id = device.endpoint_id;
  job.events = state.events;
  // The application's end cancels the upload as the user's cancel does, so that the join at the
  // end does not wait for the whole package.
  bool started = state.workers->start(
      "kavri-zori-staging-upload",
      [job = std::make_shared<UploadJob>(std::move(job)), cancel](std::stop_token stop) {
        std::stop_callback on_stop(stop, [&cancel] { cancel->store(true); });
        run_upload(std::move(*job));
      });
  if (!started) {
    state.staging_upload_active = false;
    state.staging_upload_id = previous_generation;
    state.staging_task_id.reset();
    state.staging_cancel.reset();
    state.staging_sources.clear();
    state.staging_work_status.clear();
    std::erase_if(state.send_tasks, [&](const TransferTask& t) { return t.group == key; });
    return refuse("无法启动暂存发送任务，请重试。");
  }
  return true;
}

namespace {

// A number of the record's location, 0 when it has none.
uint64_t staging_location_number(const TransferRecord& record, const char* name) {
  if (record.kind != "staging") return 0;
  auto json = nlohmann::json::parse(record.location, nullptr, false);
  if (!json.is_object()) return 0;
  auto it = json.find(name);
  if (it == json.end() || !it->is_number_unsigned()) return 0;
  return it->get<uint64_t>();
}

}  // namespace

uint64_t staging_expiry_ms(const TransferRecord& record) {
  return staging_location_number(record, "expires_at_ms");
}

uint64_t staging_collected_ms(const TransferRecord& record) {
  return staging_location_number(record, "collected_at_ms");
}

bool note_staging_collected(TransferRecord& record, uint64_t now_ms) {
  if (record.kind != "staging" || now_ms >= staging_expiry_ms(record) ||
      staging_collected_ms(record) != 0)
    return false;
  auto json = nlohmann::ordered_json::parse(record.location, nullptr, false);
  if (!json.is_object()) return false;
  json["collected_at_ms"] = std::max<uint64_t>(now_ms, 1);
  record.location = json.dump();
  return true;
}

std::string format_staging_remaining(std::string_view language, uint64_t remaining_ms) {
  uint64_t a = remaining_ms > UINT64_MAX - 999 ? UINT64_MAX : remaining_ms + 999;
  uint64_t s = a / 1000;
  if (a >= 3'600'000)
    return ui_format(
        language, "{0} 小时 {1} 分",
        std::vector<std::string>{std::to_string(a / 3'600'000), std::to_string((s % 3600) / 60)});
  if (s >= 60)
    return ui_format(language, "{0} 分钟", std::vector<std::string>{std::to_string(s / 60)});
  return ui_format(language, "{0} 秒", std::vector<std::string>{std::to_string(s)});
}

bool staging_history_can_retry(const TransferRecord& record, uint64_t now_ms) {
  if (record.kind != "staging" || now_ms < staging_expiry_ms(record) ||
      staging_collected_ms(record) != 0)
    return false;
  std::vector<HistoryItemRecord> items = history_item_details(record);
  if (items.empty()) return false;
  return std::all_of(items.begin(), items.end(), [](const HistoryItemRecord& item) {
    if (history_detail_kind(item) == "text") return true;
    std::error_code error;
    return !item.path.empty() && fs::exists(item.path, error);
  });
}

}  // namespace ui
