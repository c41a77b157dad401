// The checkpoint record of a partial file, its byte layout and the choice between the two slots,
// apart from the files that hold them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "util/encoding.h"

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
// The item a record names, whatever partial file it lies beside.
struct CheckpointItem {
  uint64_t size = 0;
  util::Sha256 sha256{};
};
// Its size and SHA-256; none for bytes that are not a record.
std::optional<CheckpointItem> partial_checkpoint_item(std::span<const uint8_t> bytes);
// The slot the first record after a resume goes to: the one that does not hold the record resumed
// from, so that record stays until a newer one is complete.
int slot_after_resume(std::optional<uint64_t> slot0, std::optional<uint64_t> slot1);
// The offset to resume from: the larger valid offset, or 0 when neither slot is valid.
uint64_t select_resume_checkpoint(std::optional<uint64_t> slot0, std::optional<uint64_t> slot1);

}  // namespace engine::storage
