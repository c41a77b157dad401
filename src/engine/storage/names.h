// Names of received entries: the check of a manifest path, the length budgets of a folder and the
// candidate names with a counter and, when too long, a shortened stem.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/error.h"

namespace engine::storage {

// The components of a relative manifest path ("/" separated), refusing anything that could leave
// the receive folder.
util::Result<std::vector<std::string>> safe_relative_parts(std::string_view path);
// Manifest paths already use "/" on this platform.
inline std::string normalize_manifest_separators(std::string_view path) {
  return std::string(path);
}

// The candidate name for `name` with `counter` (0: none) within `name_budget` bytes and
// `path_budget` bytes of remaining path.
util::Result<std::string> unique_destination_component(std::string_view name, uint64_t counter,
                                                       uint64_t name_budget, uint64_t path_budget);

struct PathLimits {
  uint64_t name_budget = 0;
  uint64_t path_budget = 0;
};
// The budgets for a new entry directly inside `folder`, which need not exist yet. Blocking.
PathLimits destination_path_limits(const std::filesystem::path& folder);
// The budgets inside a folder on the same file system as one with `outer`'s budgets, whose path is
// `added_bytes` longer.
PathLimits nested_path_limits(const PathLimits& outer, uint64_t added_bytes);

}  // namespace engine::storage
