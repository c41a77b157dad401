/*
 * Turns history records into what the history page shows: item lists, a summary line, detail rows
 * and the choice of listed records. The summary and the rows both take an item's kind from
 * history_detail_kind, so they agree. Building a row reads the disk and keeps previews and folder
 * counts in AppState, keyed by normalised path. Visibility collects a list's received folders
 * once, then tests a record against them, the direction filter and the search text.
 */
#include "ui/history/history_details.h"

#include <QString>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/memory_payload.h"
#include "ui/composer/clipboard_images.h"
#include "ui/composer/send_list.h"
#include "ui/devices/codes.h"
#include "ui/localisation/localisation.h"
#include "ui/state/app_state.h"
#include "ui/values/content_kind.h"
#include "ui/values/format.h"
#include "util/utf8.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

// The link itself is looked at, so a link whose target is gone still exists here, while is_regular
// follows it and says no.
bool exists_at(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::exists(fs::symlink_status(path, error));
}

bool is_regular(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

bool has_image_extension(const std::string& name) {
  return is_image_extension(name);
}

size_t utf8_bytes_of_texts(const std::vector<HistoryItemRecord>& items) {
  size_t bytes = 0;
  for (const auto& item : items)
    if (history_detail_kind(item) == "text") bytes += item.text.size();
  return bytes;
}

// Component by component: `prefix` differs from `path` and leads it.
bool strictly_leads(const std::string& prefix, const std::string& path) {
  // Whole components are compared, not characters: "in/a" leads "in/a/x.txt" but not "in/ab.txt".
  fs::path a(prefix), b(path);
  if (a == b) return false;
  auto ai = a.begin(), bi = b.begin();
  for (; ai != a.end(); ++ai, ++bi) {
    // "in/" iterates as "in" and an empty component. Comparing the empty one would stop "in/" from
    // leading "in/x.txt".
    if (ai->empty() && std::next(ai) == a.end()) break;  // a trailing separator
    if (bi == b.end() || *ai != *bi) return false;
  }
  return true;
}

}  // namespace

std::string lower_case(std::string_view text) {
  // QString lowers whole Unicode letters, where a byte-wise tolower would miss or damage
  // multi-byte UTF-8.
  return QString::fromStdString(std::string(text)).toLower().toStdString();
}

std::vector<HistoryItemRecord> history_item_details(const TransferRecord& record) {
  if (!record.items.empty()) return record.items;
  std::vector<std::string> entries = record.item_names;
  // A batch's title names no single item, so a batch without names yields an empty list.
  if (entries.empty() && record.kind != "batch") entries = {record.title};
  std::vector<HistoryItemRecord> items;
  for (const auto& entry : entries) {
    HistoryItemRecord item;
    item.name = entry;
    // With one entry the location is the item's own path. With several it is the folder holding
    // them: "/in" and "a.txt" give "/in/a.txt".
    if (entries.size() == 1)
      item.path = record.location;
    else if (!record.location.empty())
      item.path = utf8::to_valid((fs::path(record.location) / entry).string());
    std::error_code error;
    // The order decides. The text label wins before any path is looked at, the image tests use
    // names alone, and the disk is asked only after both fail. A lone entry of a "folder" record
    // stays a folder even when nothing is left on disk.
    if (entry == "文本消息")
      item.kind = "text";
    else if (entry == "剪贴板图片" || has_image_extension(item.path) || has_image_extension(entry))
      item.kind = "clipboard-image";
    else if ((!item.path.empty() && fs::is_directory(item.path, error)) ||
             (entries.size() == 1 && record.kind == "folder"))
      item.kind = "folder";
    else
      item.kind = "file";
    // These records have no text field of their own; the message stands in the status.
    if (item.kind == "text") item.text = record.status;
    items.push_back(std::move(item));
  }
  return items;
}

std::string history_detail_kind(const HistoryItemRecord& item) {
  if (item.kind == "text") return "text";
  if (item.kind == "image" || item.kind == "clipboard-image") return "image";
  if (item.kind == "folder" || item.kind == "directory") return "folder";
  // Other stored kinds are judged by extension, the path before the name, so a "file" item at
  // "a.png" counts as an image.
  const std::string& named = item.path.empty() ? item.name : item.path;
  return has_image_extension(named) ? "image" : "file";
}

std::string history_content_summary(std::string_view language,
                                    const std::vector<HistoryItemRecord>& items) {
  std::vector<std::string> parts, files;
  size_t images = 0;
  bool texts = false;
  for (const auto& item : items) {
    std::string kind = history_detail_kind(item);
    texts = texts || kind == "text";
    if (kind == "image") ++images;
    if (kind == "file") files.push_back(item.name);
  }
  // Several texts make one part with their bytes added up, so texts of 5 and 7 bytes show 12.
  if (texts)
    parts.push_back(
        translated(language, "文本 {0} 字节", {std::to_string(utf8_bytes_of_texts(items))}));
  if (images) parts.push_back(translated(language, "图片 {0} 张", {std::to_string(images)}));
  for (const auto& item : items)
    if (history_detail_kind(item) == "folder")
      parts.push_back(translated(language, "目录 {0}", {item.name}));
  // The list marks "、" and "，" are Chinese and Japanese punctuation; the other languages list
  // with their own comma and keep the middle dot between the parts.
  const std::string code = normalized_language(language);
  const bool cjk_marks = code == "zh-CN" || code == "ja";
  if (!files.empty()) {
    // At most two names are spelled out: a, b and c give "a、b" with the Chinese mark, and the
    // count 3 goes into the longer wording.
    std::string shown = files[0] + (files.size() > 1 ? (cjk_marks ? "、" : ", ") + files[1] : "");
    parts.push_back(files.size() <= 2 ? translated(language, "文件 {0}", {shown})
                                      : translated(language, "文件 {0} 等 {1} 个文件",
                                                   {shown, std::to_string(files.size())}));
  }
  // Each of the four kinds adds a part, so this is reached only for an empty item list.
  if (parts.empty()) return ui_text(language, "查看本次传输内容");
  std::string separator = cjk_marks ? "，" : " · ";
  std::string summary;
  for (size_t i = 0; i < parts.size(); ++i) summary += (i ? separator : "") + parts[i];
  return summary;
}

HistoryDetailRow make_history_detail_row(AppState& state, const HistoryItemRecord& item,
                                         std::string_view language) {
  HistoryDetailRow row;
  std::string kind = history_detail_kind(item);
  std::string name = safe_display_filename(item.name);
  std::string original = safe_display_filename(item.original_name);
  row.kind = QString::fromStdString(kind);
  // This tests the stored kind, not the derived one: a "file" item with an image extension is an
  // image row but keeps its file name.
  row.name = QString::fromStdString(
      item.kind == "image" || item.kind == "clipboard-image" ? ui_text(language, "图片") : name);
  row.path = QString::fromStdString(item.path);
  row.text_content = QString::fromStdString(item.text);
  // Both names are compared in display-safe form, so a difference that the clean-up removes gives
  // no note.
  if (!original.empty() && original != name)
    row.note =
        QString::fromStdString(translated(language, "文件名已调整：{0} → {1}", {original, name}));
  bool regular = is_regular(item.path);
  if (kind == "image" && regular) {
    std::string key = normalized_path_key(item.path);
    auto cached = state.history_preview_cache.find(key);
    // A load that gave no preview is cached too, so the file is not tried again for every new row.
    if (cached == state.history_preview_cache.end()) {
      auto preview = load_image_preview(item.path);
      // The cache is emptied as a whole once it holds 32 entries. Clearing invalidates `cached`,
      // which is why it is set again from emplace.
      if (state.history_preview_cache.size() > 31) state.history_preview_cache.clear();
      cached = state.history_preview_cache.emplace(key, preview).first;
    }
    if (cached->second) {
      row.preview_image = *cached->second;
      row.has_preview_image = true;
    }
  }
  bool exists = kind != "text" && exists_at(item.path);
  if ((kind == "file" || kind == "folder") && exists) {
    if (auto icon = state.shell_file_icon(item.path, kind == "folder")) row.shell_icon = *icon;
    // An icon may come back null, so the flag is taken from the image and not from the call having
    // answered.
    row.has_shell_icon = !row.shell_icon.isNull();
  }
  if (kind == "text") {
    row.file_summary = QString::fromStdString(
        translated(language, "文本内容 · {0} 字节", {std::to_string(item.text.size())}));
  } else if (kind == "image" || kind == "file") {
    const char* with_size = kind == "image" ? "图片 · {0}" : "文件 · {0}";
    const char* bare = kind == "image" ? "图片" : "文件";
    row.file_summary = QString::fromStdString(
        regular ? translated(language, with_size, {format_bytes(path_size(item.path))})
                : ui_text(language, bare));
  } else {
    // Only folders get here. A count found in the cache is used without walking the folder again,
    // and at most 64 are held.
    std::string key = normalized_path_key(item.path);
    auto counted = state.history_folder_counts.find(key);
    if (counted == state.history_folder_counts.end()) {
      if (state.history_folder_counts.size() > 63) state.history_folder_counts.clear();
      counted =
          state.history_folder_counts
              .emplace(key, std::pair{path_folder_count(item.path), path_file_count(item.path)})
              .first;
    }
    row.file_summary = QString::fromStdString(translated(
        language, "{} 个文件夹，{} 个文件",
        {std::to_string(counted->second.first), std::to_string(counted->second.second)}));
  }
  // The window shows "missing" where the item's path holds nothing.
  row.file_missing = !exists;
  // Only a text with content gets the tall row of 190; an empty one falls through to 50.
  row.row_height = kind == "text" && !item.text.empty() ? 190 : kind == "folder" ? 58 : 50;
  row.show_divider = true;
  return row;
}

bool history_record_is_visible(const std::vector<TransferRecord>& records, std::string_view filter,
                               std::string_view search, const TransferRecord& record) {
  // This scans the whole list for folders on each call, so a loop over records should build one
  // HistoryVisibility instead.
  return HistoryVisibility(records, filter, search)(record);
}

// The object holds pointers into `records` and views of both strings. They must outlive it, and
// the list must not grow or shrink while it is used.
HistoryVisibility::HistoryVisibility(const std::vector<TransferRecord>& records,
                                     std::string_view filter, std::string_view search)
    : filter_(filter), search_(search) {
  for (const auto& folder : records)
    if (folder.direction == TransferDirection::Received && folder.kind == "folder")
      received_folders_.push_back(&folder);
}

bool HistoryVisibility::operator()(const TransferRecord& record) const {
  // A file is hidden when a received folder from the same target, no later than the file, contains
  // its location. A folder at "/in/p" with time 100 hides "/in/p/a.txt" at 120 but not at 90.
  // Folder records are not hidden this way.
  if (record.direction == TransferDirection::Received && record.kind != "folder") {
    for (const TransferRecord* folder : received_folders_)
      if (folder->target == record.target && folder->time_ms <= record.time_ms &&
          strictly_leads(folder->location, record.location))
        return false;
  }
  // A filter word that maps to Other lists nothing, so records of direction Other appear only
  // under "all".
  if (const TransferDirection wanted = direction_from_word(filter_);
      filter_ != "all" && (wanted == TransferDirection::Other || record.direction != wanted))
    return false;
  if (search_.empty()) return true;
  // The spaces keep the end of one field and the start of the next from forming a word that
  // neither holds.
  std::string haystack = record.title + " " + record.status + " " + record.target + " ";
  for (size_t i = 0; i < record.item_names.size(); ++i)
    haystack += (i ? " " : "") + record.item_names[i];
  return lower_case(haystack).find(search_) != std::string::npos;
}

std::vector<std::string> visible_history_ids(const AppState& state) {
  // The lowered text needs a variable of its own, because `visible` keeps only a view of it.
  std::string search = lower_case(state.history_search);
  const HistoryVisibility visible(state.history, state.history_filter, search);
  std::vector<std::string> ids;
  // append_record adds at the back, so walking backwards gives the newest first.
  for (auto it = state.history.rbegin(); it != state.history.rend(); ++it)
    if (visible(*it)) ids.push_back(it->id);
  return ids;
}

std::string history_pairing_code(std::string_view target) {
  constexpr std::string_view prefix = "配对码 ";
  if (!target.starts_with(prefix)) return "";
  std::string code = normalize_pairing_code(target.substr(prefix.size()));
  // The length is checked after normalising; a result of 5 or 9 characters gives "".
  return code.size() >= 6 && code.size() <= 8 ? code : "";
}

}  // namespace ui
