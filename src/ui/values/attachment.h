// One item of the send list, the request for its folder's background count, and the shared bytes
// of an item that exists only in memory.
#pragma once

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/values/content_kind.h"
#include "ui/values/folder_stats.h"

namespace ui {

struct Attachment {
  // Present exactly for items added by path that turned out to be folders.
  std::optional<uint64_t> scan_id;
  // The counts of that folder's scan; absent until it reports.
  std::optional<FolderStats> folder_stats;
  // The folder's modification time when it was added: while it stays so, a send takes the scan's
  // counts instead of walking the folder again.
  std::optional<std::filesystem::file_time_type> folder_modified;
  // The canonical path of an item added by path; the virtual path of an in-memory item.
  std::string path;
  // A type icon from the system, or the thumbnail of an image.
  std::optional<QImage> icon;
  // The bytes of an in-memory item, registered under `path` in the payload registry.
  std::shared_ptr<const std::vector<uint8_t>> payload;
  bool in_memory = false;
  ContentKind kind;

  bool is_folder() const { return kind == ContentKind::Folder; }
};

// One folder to be counted in the background.
struct FolderScanRequest {
  std::string path;
  uint64_t scan_id = 0;
};

}  // namespace ui
