// The form of a received name that the receive folder's file system takes: its refused characters
// replaced, and on FAT-like file systems the names Windows reserves and names ending in a dot or a
// blank changed, and on one that takes only ASCII the name in Latin letters.
#pragma once

#include <string>
#include <string_view>

#include "fs/fs_traits.h"

namespace engine::storage {

// `name` (one component) in a form the file system of `traits` takes; the name itself where it
// takes it as it is. Never empty.
std::string mend_refused_name(std::string_view name, const FileSystemTraits& traits);

}  // namespace engine::storage
