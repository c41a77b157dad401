/*
 * Hashes an item's bytes as they are sent and hands the result to the HashProducer at the end. A
 * set `hasher_` marks an item to confirm; without it add and ended do nothing.
 */
#include "engine/send/streamed_confirmation.h"

#include "engine/send/remembered_digests.h"

namespace engine {

StreamedConfirmation::StreamedConfirmation(std::optional<HashProducer>& hashes,
                                           const PreparedItem& item, size_t index,
                                           uint64_t offset) {
  // Smaller items never take a remembered digest; asking would cost a lock per small file.
  if (!hashes || item.size < kRememberDigestsFrom || !hashes->needs_confirmation(index)) return;
  if (offset != 0) {
    hashes->confirm_separately(index);
    return;
  }
  // Points into the caller's optional, which must stay filled and in place until ended has run.
  hashes_ = &*hashes;
  index_ = index;
  hasher_.emplace();
}

void StreamedConfirmation::ended(const memory_payload::PayloadReader& reader) {
  if (!hasher_) return;
  const int fd = reader.file_descriptor();
  std::optional<FileStamp> after = fd >= 0 ? stamp_of_open_file(fd) : std::nullopt;
  hashes_->confirm_streamed(index_, HashedContent{hashed_, hasher_->finish()}, after);
  hasher_.reset();
}

}  // namespace engine
