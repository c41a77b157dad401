// Feeds arbitrary bytes to the reader of a partial file's checkpoint record: whatever a slot holds,
// the reader must refuse it or give an offset within the item and the partial file, and a record
// it takes must be the very bytes the writer makes for that offset. The choice between two slots
// must resume from the slot that the next record does not overwrite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/storage/checkpoint_record.h"

namespace {

using engine::storage::kCheckpointRecordSize;

uint64_t u64_at(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

// The slot's offset for an item of the size and digest the record itself names (so that the
// magic, not chance, decides), with or without the digest.
std::optional<uint64_t> decode(std::span<const uint8_t> slot, uint64_t partial_length,
                               bool with_digest) {
  uint64_t item_size = slot.size() >= 16 ? u64_at(slot.data() + 8) : 0;
  std::optional<util::Sha256> digest;
  if (with_digest) {
    digest.emplace();
    if (slot.size() >= 48) std::memcpy(digest->data(), slot.data() + 16, digest->size());
  }
  auto offset = engine::storage::decode_partial_checkpoint(slot, item_size, digest, partial_length);
  if (!offset) return offset;
  if (slot.size() != kCheckpointRecordSize || *offset > item_size || *offset > partial_length)
    std::abort();
  if (digest) {
    auto again = engine::storage::encode_partial_checkpoint(item_size, *digest, *offset);
    if (std::memcmp(again.data(), slot.data(), again.size()) != 0) std::abort();
  }
  return offset;
}

}  // namespace

// Input: one byte of options, the partial file's length (8 bytes), then the two slots' bytes, the
// first slot as long as the options' upper bits say (or a whole record).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  const uint8_t options = data[0];
  const uint64_t partial_length = u64_at(data + 1);
  std::span<const uint8_t> rest(data + 9, size - 9);
  size_t first = (options >> 2) == 0 ? kCheckpointRecordSize : size_t(options >> 2);
  first = std::min(first, rest.size());
  auto slot0 = decode(rest.first(first), partial_length, options & 1);
  auto slot1 = decode(rest.subspan(first), partial_length, options & 2);
  const uint64_t resume = engine::storage::select_resume_checkpoint(slot0, slot1);
  const int next = engine::storage::slot_after_resume(slot0, slot1);
  if (next != 0 && next != 1) std::abort();
  // The slot resumed from keeps its record: the next one goes to the other slot.
  const std::optional<uint64_t>& kept = next == 0 ? slot1 : slot0;
  if ((slot0 || slot1) && (!kept || *kept != resume)) std::abort();
  if (!slot0 && !slot1 && resume != 0) std::abort();
  return 0;
}
