#include "ui/composer/send_list.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>

#include "ui/composer/filter_schemes.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace ui {

std::string normalized_path_key(const std::string& path) {
  std::error_code error;
  auto canonical = std::filesystem::canonical(path, error);
  std::string text = utf8::to_valid(error ? path : canonical.string());
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

std::optional<FolderScanRequest> add_attachment(AppState& state, const std::string& path,
                                                ContentKind kind, bool temporary,
                                                std::optional<QImage> preview) {
  std::error_code error;
  auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return std::nullopt;
  auto canonical = std::filesystem::canonical(path, error);
  std::string item_path = error ? path : canonical.string();
  std::string key = normalized_path_key(item_path);
  for (const auto& item : state.attachments)
    if (normalized_path_key(item.path) == key) return std::nullopt;
  Attachment item;
  item.path = item_path;
  item.kind = std::filesystem::is_directory(status) ? ContentKind(ContentKind::Folder) : kind;
  item.temporary = temporary;
  item.thumbnail = std::move(preview);
  std::optional<FolderScanRequest> scan;
  if (item.is_folder()) {
    item.pending_scan_id = state.folder_scan_counter;
    scan = FolderScanRequest{state.folder_scan_counter, item_path};
    state.folder_scan_counter =
        state.folder_scan_counter == UINT64_MAX ? 1 : state.folder_scan_counter + 1;
  }
  state.attachments.push_back(std::move(item));
  return scan;
}

// The folder walk and the size limits come with the send composer; until then a folder keeps
// waiting for its counts and no limit notice is shown.
void spawn_folder_scans(const EventQueueHandle&, std::vector<FolderScanRequest>) {}

void check_attachment_limits(AppState&) {}

namespace {

namespace fs = std::filesystem;

uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                      : a + b;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

bool folder_listed(const FolderFilterRules& filter, std::string_view name) {
  for (const auto& entry : filter.folders)
    if (ascii_iequal(util::trim(entry), name)) return true;
  return false;
}

// Name and extension rules; wildcard patterns are the engine's, which applies the whole filter
// when it sends.
bool file_excluded(const FolderFilterRules& filter, std::string_view name) {
  size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view extension = name.substr(dot + 1);
  for (const auto& entry : filter.extensions) {
    std::string_view listed = util::trim(entry);
    if (!listed.empty() && listed.front() == '.') listed.remove_prefix(1);
    if (!listed.empty() && ascii_iequal(listed, extension)) return true;
  }
  return false;
}

std::optional<FolderFilterRules> saved_scheme_rules(const AppState& state, std::string_view id) {
  auto saved = nlohmann::json::parse(state.setting("folderFilterProfiles"), nullptr, false);
  if (!saved.is_array()) return std::nullopt;
  auto list = [](const nlohmann::json& rules, const char* key) {
    std::vector<std::string> entries;
    if (rules.contains(key) && rules[key].is_array())
      for (const auto& entry : rules[key])
        if (entry.is_string()) entries.push_back(entry.get<std::string>());
    return entries;
  };
  for (const auto& entry : saved) {
    if (!entry.is_object() || !entry.contains("id") || entry["id"] != id ||
        !entry.contains("rules") || !entry["rules"].is_object())
      continue;
    const auto& rules = entry["rules"];
    return FolderFilterRules{list(rules, "folders"), list(rules, "extensions"),
                             list(rules, "patterns")};
  }
  return std::nullopt;
}

}  // namespace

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
  for (size_t i = 0; i < unique.size(); ++i) {
    std::error_code error;
    if (fs::is_directory(unique[i].path, error)) folders.push_back(keys[i]);
  }
  std::vector<Attachment> kept;
  for (size_t i = 0; i < unique.size(); ++i) {
    const std::string& key = keys[i];
    bool inside = std::any_of(folders.begin(), folders.end(), [&](std::string folder) {
      if (folder == key) return false;
      while (!folder.empty() && folder.back() == '\\') folder.pop_back();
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
  return utf8::to_valid(fs::path(item.path).filename().string());
}

uint64_t path_size(const std::string& path) {
  std::error_code error;
  auto status = fs::symlink_status(path, error);
  if (error) return 0;
  if (fs::is_regular_file(status)) {
    auto size = fs::file_size(path, error);
    return error ? 0 : size;
  }
  if (!fs::is_directory(status)) return 0;
  uint64_t total = 0;
  fs::directory_iterator it(path, error), end;
  for (; !error && it != end; it.increment(error)) {
    std::error_code entry_error;
    auto entry_status = it->symlink_status(entry_error);
    if (entry_error) continue;
    if (fs::is_directory(entry_status)) {
      total = saturating_add(total, path_size(it->path().string()));
    } else if (fs::is_regular_file(entry_status)) {
      auto size = it->file_size(entry_error);
      if (!entry_error) total = saturating_add(total, size);
    }
  }
  return total;
}

uint64_t attachment_size(const Attachment& item) {
  if (item.payload) return item.payload->size();
  if (item.size) return *item.size;
  return path_size(item.path);
}

FolderFilterRules active_folder_filter(const AppState& state) {
  std::string id = state.setting("folderFilterSelected");
  if (auto built_in = built_in_filter_profile(id)) return built_in->rules;
  return saved_scheme_rules(state, id).value_or(FolderFilterRules{});
}

FolderStats scan_folder_stats_with_filter(const std::string& path,
                                          const FolderFilterRules& filter) {
  std::error_code error;
  if (!fs::is_directory(path, error)) return {};
  if (folder_listed(filter, utf8::to_valid(fs::path(path).filename().string()))) return {};
  FolderStats stats{1, 0, 0};
  std::vector<fs::path> stack = {path};
  while (!stack.empty()) {
    fs::path folder = std::move(stack.back());
    stack.pop_back();
    fs::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
      std::error_code entry_error;
      auto status = it->symlink_status(entry_error);
      if (entry_error) continue;
      std::string name = utf8::to_valid(it->path().filename().string());
      if (fs::is_regular_file(status)) {
        if (file_excluded(filter, name)) continue;
        stats.files = saturating_add(stats.files, 1);
        auto size = it->file_size(entry_error);
        if (!entry_error) stats.bytes = saturating_add(stats.bytes, size);
      } else if (fs::is_directory(status) && !folder_listed(filter, name)) {
        stats.folders = saturating_add(stats.folders, 1);
        stack.push_back(it->path());
      }
    }
    error.clear();
  }
  return stats;
}

}  // namespace ui
