/*
 * Holds the operations on the attachment list in the app state and the disk walks that measure it.
 * Adding a folder stores a scan id in the item and returns a request with the same id;
 * spawn_folder_scans walks the folder on a worker thread and sends the counts back as an event,
 * and apply_folder_scan uses the id to find the waiting item and checks the limits again. That
 * check runs on a de-duplicated copy, so the list itself keeps nested items. The walks read entry
 * types without following links, and their sums saturate instead of wrapping.
 */
#include "ui/composer/send_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <system_error>

#include "core/memory_payload.h"
#include "ui/composer/filter_schemes.h"
#include "ui/values/format.h"
#include "util/saturating.h"
#include "util/utf8.h"

namespace ui {

namespace {

namespace fs = std::filesystem;

using util::saturating_add;

// A link to a folder counts as a folder here, and the error overload turns a missing or unreadable
// path into false instead of an exception.
bool is_folder_following_links(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::string last_component(const std::string& path) {
  return utf8::to_valid(fs::path(path).filename().string());
}

// Why the engine would refuse the path as an item of a send, when it would: it sends regular
// files it can read and folders, nothing else (a pipe would block it, a device never ends).
std::optional<std::string_view> refusal_of(const std::string& path, fs::file_status status) {
  if (fs::is_directory(status)) return std::nullopt;
  if (!fs::is_regular_file(status)) return "无法添加 {0}：只能发送普通文件和文件夹。";
  // Opening the file is the readability test, and the temporary stream closes at once. It must
  // come after the regular-file check, since opening a pipe could block.
  if (!std::ifstream(path, std::ios::binary)) return "无法添加 {0}：无法读取此文件。";
  return std::nullopt;
}

// The id after the largest one is 1, so wrapping never hands out 0.
uint64_t next_scan_id(uint64_t id) {
  return id == std::numeric_limits<uint64_t>::max() ? 1 : id + 1;
}

// The entries of a folder with their own types; an unreadable folder has none and an entry
// whose type cannot be read comes with `readable` false.
struct Entry {
  fs::path path;
  fs::file_status status;
  bool readable = true;
};

template <typename Visit>
void for_each_entry(const fs::path& folder, Visit visit, const std::stop_token& stop = {}) {
  std::error_code error;
  fs::directory_iterator it(folder, error), end;
  // A folder that cannot be opened skips the loop, and a failed increment ends it, so the caller
  // keeps what it has seen so far. The default stop token never asks for a stop.
  for (; !error && it != end && !stop.stop_requested(); it.increment(error)) {
    std::error_code entry_error;
    // The type is that of the entry itself. A link is therefore neither a regular file nor a
    // folder to the walks, which keeps them from looping through a link to a parent folder.
    auto status = it->symlink_status(entry_error);
    visit(Entry{it->path(), status, !entry_error});
  }
}

// Counts each entry, links and unreadable ones included, but not the folder itself. A folder with
// a.txt and sub/b.txt gives 3: a.txt, sub and b.txt.
uint64_t item_count_below(const fs::path& folder) {
  uint64_t count = 0;
  for_each_entry(folder, [&](const Entry& entry) {
    count = saturating_add(count, 1);
    if (entry.readable && fs::is_directory(entry.status))
      count = saturating_add(count, item_count_below(entry.path));
  });
  return count;
}

// The caller passes the status it already has, so for entries below the top a link counts 0.
// Folders add only the files in them.
uint64_t file_count_of(const fs::path& path, fs::file_status status) {
  if (fs::is_regular_file(status)) return 1;
  if (!fs::is_directory(status)) return 0;
  uint64_t count = 0;
  for_each_entry(path, [&](const Entry& entry) {
    if (entry.readable) count = saturating_add(count, file_count_of(entry.path, entry.status));
  });
  return count;
}

uint64_t folder_count_below(const fs::path& folder) {
  uint64_t count = 0;
  for_each_entry(folder, [&](const Entry& entry) {
    if (entry.readable && fs::is_directory(entry.status))
      count = saturating_add(saturating_add(count, 1), folder_count_below(entry.path));
  });
  return count;
}

}  // namespace

std::optional<FolderScanRequest> add_attachment(AppState& state, const std::string& path,
                                                ContentKind kind, bool in_memory,
                                                std::optional<QImage> icon) {
  std::error_code error;
  // Links are followed here, so a link to a file or folder is judged by its target.
  auto status = fs::status(path, error);
  if (error || !fs::exists(status)) return std::nullopt;
  if (auto refusal = refusal_of(path, status)) {
    state.notice = Wording::sentence(*refusal, {safe_display_filename(last_component(path))});
    return std::nullopt;
  }
  Attachment item;
  item.path = canonical_or_given(path);
  // Comparing normalized keys catches the same item given in another spelling. A repeat is dropped
  // without a notice, unlike a refused path.
  const std::string key = normalized_path_key(item.path);
  for (const auto& listed : state.attachments)
    if (normalized_path_key(listed.path) == key) return std::nullopt;
  // What is on disk decides for folders, whatever kind the caller gave; the caller's kind counts
  // only for files.
  item.kind = fs::is_directory(status) ? ContentKind(ContentKind::Folder) : kind;
  // An icon from the caller wins. The shell is asked only when there is none and the item is not
  // an image.
  if (icon) {
    item.icon = std::move(icon);
  } else if (item.kind != ContentKind::Image) {
    if (auto system_icon = state.shell_file_icon(path, item.kind == ContentKind::Folder))
      item.icon = std::move(*system_icon);
    state.append_drag_drop_log(
        item.icon ? "Windows Shell icon extracted for attachment"
                  : "Windows Shell icon extraction failed; UI will use the type icon");
  }
  std::optional<FolderScanRequest> scan;
  if (item.is_folder()) {
    auto modified = fs::last_write_time(item.path, error);
    if (!error) item.folder_modified = modified;
    // Item and request must carry the same id, so the counter moves on only after both have taken
    // it.
    item.scan_id = state.folder_scan_counter;
    scan = FolderScanRequest{item.path, state.folder_scan_counter};
    state.folder_scan_counter = next_scan_id(state.folder_scan_counter);
  }
  item.in_memory = in_memory;
  state.attachments.push_back(std::move(item));
  // Runs after push_back so that the list already holds the new folder when the preview is
  // scheduled.
  if (scan) schedule_folder_filter_preview(state);
  return scan;
}

bool remove_attachment(AppState& state, size_t index) {
  if (index >= state.attachments.size()) return false;
  state.attachments.erase(state.attachments.begin() + std::ptrdiff_t(index));
  schedule_folder_filter_preview(state);
  return true;
}

void clear_attachments(AppState& state) {
  state.attachments.clear();
  schedule_folder_filter_preview(state);
}

void spawn_folder_scans(util::ThreadGroup& workers, const EventQueueHandle& events,
                        std::vector<FolderScanRequest> scans) {
  for (auto& scan : scans) {
    // Without a thread the folder stays without counts; the send starter measures it itself.
    workers.start("kavri-zori-folder-scan", [events, scan = std::move(scan)](std::stop_token stop) {
      // The empty rules count the whole folder, whatever scheme is chosen for sending. The thread
      // works on its own request and event handle and does not touch the app state.
      FolderStats stats = scan_folder_stats_with_filter(scan.path, FolderFilterRules{}, stop);
      // A stopped walk has only partial counts, which must not reach the item as if they were
      // complete.
      if (!stop.stop_requested()) push_event(events, UiEvent::FolderScanned{scan.scan_id, stats});
    });
  }
}

void apply_folder_scan(AppState& state, uint64_t scan_id, const FolderStats& stats) {
  for (Attachment& item : state.attachments) {
    if (item.scan_id == scan_id) {
      item.folder_stats = stats;
      break;
    }
  }
  // Also when the item was removed meanwhile: the limits are counted over what is left.
  check_attachment_limits(state);
}

void check_attachment_limits(AppState& state) {
  uint64_t items = 0;
  uint64_t bytes = 0;
  for (const auto& item : deduplicate_attachments(state.attachments)) {
    if (item.is_folder()) {
      // A folder whose scan has not reported yet adds nothing; the check runs again when its
      // counts arrive.
      if (!item.folder_stats) continue;
      // The folder count includes the folder itself, so one with 2 subfolders and 5 files adds 3 +
      // 5 = 8 items.
      items = saturating_add(items,
                             saturating_add(item.folder_stats->folders, item.folder_stats->files));
      bytes = saturating_add(bytes, item.folder_stats->bytes);
    } else {
      items = saturating_add(items, 1);
      bytes = saturating_add(bytes, attachment_size(item));
    }
  }
  // Reaching a limit exactly is allowed: 100000 items pass and 100001 do not. When both limits are
  // exceeded only the item notice shows, and when neither is, an earlier notice stays.
  if (items > kSendItemLimit) {
    state.notice = "发送项目超过 10 万个。";
  } else if (bytes > kSendByteLimit) {
    state.notice = "发送总量超过 20 GiB。";
  }
}

// Works in two passes: the first keeps the first item of each key, the second drops items that lie
// inside a listed folder. The keys vector runs parallel to unique, so both must grow together.
std::vector<Attachment> deduplicate_attachments(const std::vector<Attachment>& items) {
  std::vector<Attachment> unique;
  std::vector<std::string> keys;
  std::set<std::string> seen;
  for (const auto& item : items) {
    std::string key = normalized_path_key(item.path);
    if (!seen.insert(key).second) continue;
    unique.push_back(item);
    keys.push_back(std::move(key));
  }
  std::vector<std::string> folders;
  for (size_t i = 0; i < unique.size(); ++i)
    if (is_folder_following_links(unique[i].path)) folders.push_back(keys[i]);
  std::vector<Attachment> kept;
  for (size_t i = 0; i < unique.size(); ++i) {
    const std::string& key = keys[i];
    // The folder key is taken by value because trailing backslashes are cut off, so that a root
    // such as "c:\" still matches "c:\x" at the separator.
    bool inside = std::any_of(folders.begin(), folders.end(), [&](std::string folder) {
      if (folder == key) return false;
      while (!folder.empty() && folder.back() == '\\') folder.pop_back();
      // The separator test keeps mere name prefixes apart: with "c:\a" listed, "c:\a\b" is inside,
      // while "c:\abc" is not because the character after the prefix is "b".
      return key.size() > folder.size() + 1 && key.starts_with(folder) &&
             key[folder.size()] == '\\';
    });
    if (!inside) kept.push_back(std::move(unique[i]));
  }
  return kept;
}

std::string attachment_name(const Attachment& item) {
  if (item.kind == ContentKind::Text) return "文本消息";
  if (item.kind == ContentKind::Image) return "剪贴板图片";
  return last_component(item.path);
}

uint64_t attachment_size(const Attachment& item) {
  return item.payload ? item.payload->size() : path_size(item.path);
}

uint64_t path_size(const std::string& path) {
  // Registered bytes come first, so such a path is measured without looking at the disk.
  if (auto bytes = memory_payload::get(path)) return bytes->size();
  std::error_code error;
  // The top is not followed either: a path that is itself a link measures 0 here, whereas
  // path_folder_count follows a link at the top.
  auto status = fs::symlink_status(path, error);
  if (error) return 0;
  if (fs::is_regular_file(status)) {
    auto size = fs::file_size(path, error);
    return error ? 0 : size;
  }
  if (!fs::is_directory(status)) return 0;
  uint64_t total = 0;
  for_each_entry(path, [&](const Entry& entry) {
    if (!entry.readable) return;
    if (fs::is_directory(entry.status)) {
      total = saturating_add(total, path_size(entry.path.string()));
    } else if (fs::is_regular_file(entry.status)) {
      std::error_code size_error;
      auto size = fs::file_size(entry.path, size_error);
      // On failure file_size returns the largest value, which would saturate the total, so the
      // size is added only without an error.
      if (!size_error) total = saturating_add(total, size);
    }
  });
  return total;
}

// A file counts as 1, while a folder counts what is below it and not itself, so an empty folder
// gives 0.
uint64_t path_item_count(const std::string& path) {
  std::error_code error;
  auto status = fs::symlink_status(path, error);
  if (error) return 0;
  if (fs::is_regular_file(status)) return 1;
  return fs::is_directory(status) ? item_count_below(path) : 0;
}

uint64_t path_file_count(const std::string& path) {
  std::error_code error;
  auto status = fs::symlink_status(path, error);
  return error ? 0 : file_count_of(path, status);
}

uint64_t path_folder_count(const std::string& path) {
  return is_folder_following_links(path) ? folder_count_below(path) : 0;
}

FolderStats scan_folder_stats_with_filter(const std::string& path, const FolderFilterRules& filter,
                                          const std::stop_token& stop) {
  if (!is_folder_following_links(path)) return {};
  if (filter.excludes_root(last_component(path))) return {};
  // The folder itself is the first one counted. With a.txt of 10 bytes and sub/b.txt of 5 bytes,
  // an empty filter ends at 2 folders, 2 files and 15 bytes.
  FolderStats stats{1, 0, 0};
  std::vector<std::pair<fs::path, std::string>> stack = {{path, ""}};
  while (!stack.empty() && !stop.stop_requested()) {
    // Folder and prefix are moved into locals before the pop because the visit below pushes onto
    // the same stack, which may move its elements.
    auto [folder, prefix] = std::move(stack.back());
    stack.pop_back();
    for_each_entry(
        folder,
        [&](const Entry& entry) {
          if (!entry.readable) return;
          std::string name = utf8::to_valid(entry.path.filename().string());
          // Filter paths are relative to the scanned folder, use "/" and leave out its own name:
          // b.txt in subfolder a is "a/b.txt".
          std::string relative = prefix.empty() ? name : prefix + "/" + name;
          if (fs::is_regular_file(entry.status)) {
            if (filter.excludes_file(entry.path.string(), relative)) return;
            stats.files = saturating_add(stats.files, 1);
            std::error_code size_error;
            auto size = fs::file_size(entry.path, size_error);
            // A file whose size cannot be read still counts as a file, with no bytes.
            if (!size_error) stats.bytes = saturating_add(stats.bytes, size);
          } else if (fs::is_directory(entry.status) && !filter.excludes_directory(name, relative)) {
            stats.folders = saturating_add(stats.folders, 1);
            // Only kept folders are pushed, so nothing below an excluded folder is visited or
            // counted.
            stack.emplace_back(entry.path, std::move(relative));
          }
        },
        stop);
  }
  return stats;
}

}  // namespace ui
