/*
 * Names item kinds for text output, turns received kind bytes into the enum and bounds the number
 * of entries in a batch.
 */
#include "engine/stream/transfer_item.h"

#include <fmt/format.h>

namespace engine {

std::string_view item_kind_word(ItemKind kind) {
  switch (kind) {
    case ItemKind::File:
      return "file";
    case ItemKind::Directory:
      return "folder";
    case ItemKind::Text:
      return "text";
    case ItemKind::Image:
      return "clipboard-image";
  }
  // Reached only by a value outside the four enumerators, which a cast can produce.
  return "file";
}

util::Result<ItemKind> item_kind_from_wire(uint8_t byte) {
  // The bounds are the lowest and highest enumerator values, so the cast yields a named kind; 0
  // and 5 fail. A new kind needs the upper bound raised as well.
  if (byte >= 1 && byte <= 4) return ItemKind(byte);
  return util::fail(fmt::format("unknown transfer item kind {}", byte));
}

util::Result<void> validate_manifest_item_count(uint64_t count) {
  if (count > kMaxTransferItems) {
    return util::fail(
        util::Error(fmt::format("a transfer holds at most {} items, folders and the files in "
                                "them included; send them in several transfers, or pack "
                                "them into an archive and send that",
                                kMaxTransferItems))
            .context(fmt::format("invalid transfer item count {}", count)));
  }
  if (count < 1) return util::fail(fmt::format("invalid transfer item count {}", count));
  return {};
}

}  // namespace engine
