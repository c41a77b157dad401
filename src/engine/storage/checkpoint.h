// Checkpoint records of partial files: 56 little-endian bytes that say how many leading bytes of a
// partial file were on disk for which item, kept in two slots that the writer uses in turn, so
// that a write interrupted halfway always leaves the previous record in the other slot. Readers
// take the larger valid offset of the two, whichever slot holds it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "engine/storage/partial_paths.h"
#include "fs/safe_fs.h"
#include "util/asio.h"
#include "util/encoding.h"
#include "util/error.h"

namespace engine::storage {

inline constexpr size_t kCheckpointRecordSize = 56;
using CheckpointRecord = std::array<uint8_t, kCheckpointRecordSize>;

// Magic "KAVRPRT3", item size, item SHA-256, offset.
CheckpointRecord encode_partial_checkpoint(uint64_t item_size, const util::Sha256& item_sha256,
                                           uint64_t offset);
// The record's offset when it is valid for this item and a partial file of `partial_length`
// bytes; none otherwise. Without the item's digest (one that follows with the data) only the size
// is compared.
std::optional<uint64_t> decode_partial_checkpoint(std::span<const uint8_t> bytes,
                                                  uint64_t item_size,
                                                  const std::optional<util::Sha256>& item_sha256,
                                                  uint64_t partial_length);
// The slot the first record after a resume goes to: the one that does not hold the record resumed
// from, so that record stays until a newer one is complete.
int slot_after_resume(std::optional<uint64_t> slot0, std::optional<uint64_t> slot1);
// The offset to resume from: the larger valid offset, or 0 when neither slot is valid.
uint64_t select_resume_checkpoint(std::optional<uint64_t> slot0, std::optional<uint64_t> slot1);

// The temporary file a record for `slot_path` is first written to, beside the slot.
std::filesystem::path checkpoint_temporary_path(const std::filesystem::path& slot_path);

namespace blocking {
util::Result<std::optional<uint64_t>> read_partial_checkpoint(
    const std::filesystem::path& root, const std::filesystem::path& slot,
    const std::optional<util::Sha256>& item_sha256, uint64_t item_size, uint64_t partial_length);
util::Result<void> save_partial_checkpoint(const std::filesystem::path& root,
                                           const PartialFilePaths& paths,
                                           const util::Sha256& item_sha256, uint64_t item_size,
                                           uint64_t offset, int slot);
// The same in a folder already resolved for the step.
util::Result<std::optional<uint64_t>> read_partial_checkpoint(
    const DestinationFolder& folder, const std::filesystem::path& slot,
    const std::optional<util::Sha256>& item_sha256, uint64_t item_size, uint64_t partial_length);
util::Result<void> save_partial_checkpoint(const DestinationFolder& folder,
                                           const PartialFilePaths& paths,
                                           const util::Sha256& item_sha256, uint64_t item_size,
                                           uint64_t offset, int slot);
}  // namespace blocking

// Reads one slot below `root`: none for a missing slot or an invalid record; an error for a slot
// that cannot be read or is not a regular file.
asio::awaitable<util::Result<std::optional<uint64_t>>> read_partial_checkpoint(
    std::filesystem::path root, std::filesystem::path slot, util::Sha256 item_sha256,
    uint64_t item_size, uint64_t partial_length);
// Writes the record for `offset` into `slot` (0 or 1) through a synced temporary file and an
// exclusive rename; a failed save leaves no temporary file behind.
asio::awaitable<util::Result<void>> save_partial_checkpoint(std::filesystem::path root,
                                                            PartialFilePaths paths,
                                                            util::Sha256 item_sha256,
                                                            uint64_t item_size, uint64_t offset,
                                                            int slot);

}  // namespace engine::storage
