// Where received text and images are kept, and the check that the volumes holding a batch have
// room for it before it is approved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/message_folder.h"
#include "engine/stream/transfer_item.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine::storage {

// One volume that cannot hold what the batch would write to it.
struct SpaceShortage {
  uint64_t needed = 0;
  uint64_t available = 0;
  bool operator==(const SpaceShortage&) const = default;
};

namespace blocking {
util::Result<std::optional<SpaceShortage>> destination_space_failure(
    const std::filesystem::path& receive_directory, const std::vector<ItemKind>& kinds,
    const std::vector<uint64_t>& sizes, const std::vector<bool>& identical,
    const std::vector<uint64_t>& partial_bytes = {});
}  // namespace blocking

// Files count against the receive folder's volume, text and images against the message folder's;
// folders and identical items count nothing, and an item's bytes already in its partial file
// (`partial_bytes`, from the allocation; missing entries count as 0) are not asked for again. None
// when every volume has room. Runs on the blocking pool, since statvfs can stall on a network
// volume.
asio::awaitable<util::Result<std::optional<SpaceShortage>>> destination_space_failure(
    std::filesystem::path receive_directory, std::vector<ItemKind> kinds,
    std::vector<uint64_t> sizes, std::vector<bool> identical,
    std::vector<uint64_t> partial_bytes = {});

}  // namespace engine::storage
