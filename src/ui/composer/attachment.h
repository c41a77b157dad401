// One item of the send list.
#pragma once

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/folder_stats.h"
#include "ui/process/content_kind.h"

namespace ui {

struct Attachment {
  // The local path; for typed text and pasted images a virtual path of the memory payload
  // registry.
  std::string path;
  ContentKind kind;
  // The bytes of an item that exists only in memory.
  std::shared_ptr<const std::vector<uint8_t>> payload;
  // The file at the path belongs to the application and goes when the item leaves the list.
  bool temporary = false;
  // The folder scan whose result this item waits for; 0 when none.
  uint64_t pending_scan_id = 0;
  std::optional<FolderStats> stats;
  // A size the item stores itself (a pasted image); otherwise the path is measured.
  std::optional<uint64_t> size;
  // The decoded thumbnail of a pasted image.
  std::optional<QImage> thumbnail;

  bool is_folder() const { return kind == ContentKind::Folder; }
  bool in_memory() const { return payload != nullptr; }
};

// What `add_attachment` asks to be scanned in the background.
struct FolderScanRequest {
  uint64_t scan_id = 0;
  std::string path;
};

}  // namespace ui
