// What a sender transfers: the sources the user chose, the expanded items of a batch and the items
// made ready for the manifest, with the kind byte both sides of the transfer stream share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/folder_filter.h"
#include "util/encoding.h"
#include "util/error.h"

namespace engine {

// The kind byte of a manifest entry.
enum class ItemKind : uint8_t { File = 1, Directory = 2, Text = 3, Image = 4 };

// The word for a kind in lines and descriptions: "file", "folder", "text", "clipboard-image".
std::string_view item_kind_word(ItemKind kind);
// The kind of a received kind byte; any other byte fails with "unknown transfer item kind {}".
util::Result<ItemKind> item_kind_from_wire(uint8_t byte);

// Batches hold 1 to 100000 entries, directories included.
inline constexpr size_t kMaxTransferItems = 100000;
// Fails with "invalid transfer item count {}" outside 1..=100000; above the limit the error goes
// on to say the limit and how to send that many items.
util::Result<void> validate_manifest_item_count(uint64_t count);

// One thing the user chose to send. `kind` is File for a path that may turn out to be a folder,
// Text or Image for typed content; never Directory.
struct SendSource {
  std::string path;
  FolderFilter filter;
  ItemKind kind = ItemKind::File;
};

// One entry of an expanded batch, in transfer order. `source` is absent for folders and is the
// virtual path of an in-memory payload for texts and images that live only in memory.
struct TransferItem {
  std::string path;
  std::optional<std::string> source;
  ItemKind kind = ItemKind::File;

  friend bool operator==(const TransferItem&, const TransferItem&) = default;
};

// A TransferItem with its size and digest. The digest is all zero where it was not computed:
// folders, and every item of a batch whose digests are streamed with the data.
struct PreparedItem {
  std::string path;
  std::optional<std::string> source;
  ItemKind kind = ItemKind::File;
  uint64_t size = 0;
  util::Sha256 sha256{};
};

}  // namespace engine
