/*
 * Turns a checkpoint into a fixed-size record and back, working on bytes in memory without
 * touching files. Decoding checks length, magic, size, digest and offset in turn and gives none at
 * the first mismatch. The two slot functions take the decoded offsets and must be given the same
 * pair, since one says where to resume and the other which slot to overwrite first.
 */
#include "engine/storage/checkpoint_record.h"

#include <algorithm>
#include <cstring>

namespace engine::storage {

namespace {

constexpr std::array<uint8_t, 8> kMagic = {'K', 'A', 'V', 'R', 'P', 'R', 'T', '3'};

void put_u64_le(uint8_t* out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t get_u64_le(const uint8_t* in) {
  uint64_t value = 0;
  // Widened before the shift, because a byte promoted to int cannot be shifted by 32 or more.
  for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  return value;
}

}  // namespace

CheckpointRecord encode_partial_checkpoint(uint64_t item_size, const util::Sha256& item_sha256,
                                           uint64_t offset) {
  // Magic at 0, size at 8, digest at 16, offset at 48: together they fill all 56 bytes.
  CheckpointRecord record{};
  std::memcpy(record.data(), kMagic.data(), kMagic.size());
  put_u64_le(record.data() + 8, item_size);
  std::memcpy(record.data() + 16, item_sha256.data(), item_sha256.size());
  put_u64_le(record.data() + 48, offset);
  return record;
}

std::optional<uint64_t> decode_partial_checkpoint(std::span<const uint8_t> bytes,
                                                  uint64_t item_size,
                                                  const std::optional<util::Sha256>& item_sha256,
                                                  uint64_t partial_length) {
  if (bytes.size() != kCheckpointRecordSize) return std::nullopt;
  if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) return std::nullopt;
  if (get_u64_le(bytes.data() + 8) != item_size) return std::nullopt;
  if (item_sha256 &&
      std::memcmp(bytes.data() + 16, item_sha256->data(), item_sha256->size()) != 0) {
    return std::nullopt;
  }
  uint64_t offset = get_u64_le(bytes.data() + 48);
  // With an item of 1000 bytes and a partial file of 600, offset 600 is accepted and 700 refused.
  if (offset > item_size || offset > partial_length) return std::nullopt;
  return offset;
}

// The stored offset is not checked here.
std::optional<CheckpointItem> partial_checkpoint_item(std::span<const uint8_t> bytes) {
  if (bytes.size() != kCheckpointRecordSize) return std::nullopt;
  if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) return std::nullopt;
  CheckpointItem item;
  item.size = get_u64_le(bytes.data() + 8);
  std::memcpy(item.sha256.data(), bytes.data() + 16, item.sha256.size());
  return item;
}

uint64_t select_resume_checkpoint(std::optional<uint64_t> slot0, std::optional<uint64_t> slot1) {
  if (slot0 && slot1) return std::max(*slot0, *slot1);
  if (slot1) return *slot1;
  return slot0.value_or(0);
}

int slot_after_resume(std::optional<uint64_t> slot0, std::optional<uint64_t> slot1) {
  // On equal offsets the resume counts as slot 1's, as select_resume_checkpoint says.
  const bool resumed_from_slot1 = slot1 && (!slot0 || *slot1 >= *slot0);
  // Offsets 800 and 400 resume from slot 0, so slot 1 is written next; with neither valid it is
  // also slot 1.
  return resumed_from_slot1 ? 0 : 1;
}

}  // namespace engine::storage
