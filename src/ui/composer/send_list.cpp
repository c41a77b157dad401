#include "ui/composer/send_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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

}  // namespace ui
