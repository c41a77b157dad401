// Replacing a file whole so that a crash or a full disk never leaves it half written.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "util/error.h"

namespace util {

// Writes `bytes` to a new temporary file beside `path` with the permission bits `mode`, syncs it,
// renames it over `path` and syncs the folder. On failure `path` is left as it was and the
// temporary file is removed.
Result<void> replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                     mode_t mode);

}  // namespace util
