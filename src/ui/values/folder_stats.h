// The result of one folder walk for the send list: counts and sizes that saturate instead of
// wrapping.
#pragma once

#include <cstdint>

namespace ui {

struct FolderStats {
  uint64_t folders = 0;  // the walked folder itself counts as one
  uint64_t files = 0;    // regular files kept
  uint64_t bytes = 0;    // total size of those files
  bool operator==(const FolderStats&) const = default;
};

}  // namespace ui
