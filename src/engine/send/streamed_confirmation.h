// Confirming a remembered digest from the bytes read for the stream: an item that took one is
// hashed piece by piece as it is sent, so that its file needs no second read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/memory_payload.h"
#include "engine/send/hashing.h"
#include "engine/stream/transfer_item.h"
#include "util/sha256_hasher.h"

namespace engine {

class StreamedConfirmation {
 public:
  // Item `index` of the batch, sent from `offset`. Nothing is hashed unless it took a remembered
  // digest; one not read from its first byte (skipped, resumed) is handed to a read of its own
  // at once, so that it runs while the others are sent.
  StreamedConfirmation(std::optional<HashProducer>& hashes, const PreparedItem& item, size_t index,
                       uint64_t offset);

  // The item's next bytes, as they were read for the stream.
  void add(std::span<const uint8_t> bytes) {
    if (!hasher_) return;
    hasher_->update(bytes);
    hashed_ += bytes.size();
  }
  // Every byte was read and the source's end seen: they confirm the digest, together with the
  // open file's stamp now.
  void ended(const memory_payload::PayloadReader& reader);

 private:
  HashProducer* hashes_ = nullptr;
  size_t index_ = 0;
  uint64_t hashed_ = 0;
  std::optional<util::Sha256Hasher> hasher_;
};

}  // namespace engine
