// One item of the send list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/folder_stats.h"

namespace ui {

struct Attachment {
  std::string path;
  bool is_folder = false;
  // The folder scan whose result this item waits for; 0 when none.
  uint64_t pending_scan_id = 0;
  std::optional<FolderStats> stats;
  // A size the item stores itself (a pasted image); otherwise the path is measured.
  std::optional<uint64_t> size;
};

// What `add_attachment` asks to be scanned in the background.
struct FolderScanRequest {
  uint64_t scan_id = 0;
  std::string path;
};

}  // namespace ui
