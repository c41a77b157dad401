// Feeds arbitrary bytes to the receiver's reader of a transfer header and manifest: whatever the
// peer sends, the reader must fail cleanly or return a batch whose lists agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/receive/manifest_parser.h"

namespace {

// The manifest after the version byte, fed in the field sizes the parser asks for.
void parse(const uint8_t* data, size_t size) {
  if (size == 0 || !engine::check_batch_version(data[0])) return;
  engine::ManifestParser parser(data[0]);
  size_t pos = 1;
  while (!parser.done()) {
    const size_t want = parser.wanted();
    if (size - pos < want) return;
    if (!parser.feed(std::span<const uint8_t>(data + pos, want))) return;
    pos += want;
  }
  engine::ReceivedBatch batch = parser.take();
  const size_t n = batch.item_count;
  if (batch.kinds.size() != n || batch.paths.size() != n || batch.sizes.size() != n ||
      batch.hashes.size() != n || batch.sender_display_name.size() > 4 * 64) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  parse(data, size);
  return 0;
}
