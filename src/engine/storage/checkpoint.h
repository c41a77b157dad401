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

#include "engine/storage/checkpoint_record.h"
#include "engine/storage/partial_paths.h"
#include "fs/safe_fs.h"
#include "util/asio.h"
#include "util/encoding.h"
#include "util/error.h"

namespace engine::storage {

// The temporary file a record for `slot_path` is first written to, beside the slot.
std::filesystem::path checkpoint_temporary_path(const std::filesystem::path& slot_path);

namespace blocking {
// Removes the temporary records that another process, ended while it wrote one, left beside the
// slots of `paths` (only where the file system has no unnamed files are they named). Called by
// the receive that has taken the partial file over.
void remove_stale_checkpoint_temporaries(const DestinationFolder& folder,
                                         const PartialFilePaths& paths);
// The record in one slot of a resolved folder, whatever item it is for: none for a missing slot or
// one that is not a record's length; an error for a slot that cannot be read or is not a regular
// file.
util::Result<std::optional<CheckpointRecord>> read_checkpoint_record(
    const DestinationFolder& folder, const std::filesystem::path& slot);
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
