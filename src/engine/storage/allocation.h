// Destination allocation: where every item of an incoming batch will be stored, without
// overwriting anything on disk, anything an earlier item of the batch took, or anything another
// receive of this process has reserved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/destination_paths.h"
#include "engine/storage/reservations.h"
#include "engine/stream/transfer_item.h"
#include "util/asio.h"
#include "util/encoding.h"
#include "util/error.h"

namespace engine::storage {

// Why an item is stored under a name other than its own.
enum NameChange : uint8_t {
  kNameNumbered = 1,   // its name was taken: a counter was added
  kNameShortened = 2,  // too long for the folder: shortened, with "~"
  kNameMapped = 4,     // refused by the folder's file system: stored in a form it takes
};

struct DestinationAllocation {
  // One absolute path per item, in manifest order.
  DestinationPaths final_paths;
  // Per item: the final path is an existing file that already has the item's size and SHA-256.
  std::vector<bool> identical;
  // Per item of a streamed batch: the final path is an existing file of the item's size, which
  // may be the item itself; only the digest that comes with the item's data can tell. A resent
  // folder finds its finished files so, and such an item needs no room until it turns out to be
  // another file (then it moves to the next free name).
  std::vector<bool> maybe_identical;
  // Per item: bytes of it that a checkpoint vouches for in the final path's partial file. A resume
  // keeps them, so they need no room on the volume.
  std::vector<uint64_t> partial_bytes;
  // Per item: its folder did not exist when the batch was allocated. No earlier receive can have
  // left a partial file or checkpoints beside it, so the receive does not look for them again.
  std::vector<bool> in_new_folder;
  // The storage root of file and folder items: the receive folder with every link resolved.
  std::filesystem::path receive_root;
  // The storage root of text and image items; empty for a batch without any.
  std::filesystem::path message_root;
  // Names that the file system refuses (as sent) and the names they are received under.
  std::vector<std::pair<std::string, std::string>> mended_names;
  // Per item: how the name it is stored under differs from its own, as NameChange bits; 0 where
  // it is its own.
  std::vector<uint8_t> renamed;
  // Per item: nothing of it has to be written, as far as the allocation can tell (identical, or
  // maybe identical), so the free-space check leaves it out.
  std::vector<bool> needs_no_room() const {
    std::vector<bool> out(identical);
    for (size_t i = 0; i < out.size() && i < maybe_identical.size(); ++i) {
      out[i] = out[i] || maybe_identical[i];
    }
    return out;
  }
  // The keys of `final_paths`, in their order, for their reservation (ReceivePathLease::reserve):
  // made while each path was chosen.
  std::shared_ptr<const ReceiveKeySet> final_path_keys;
};

// An item with data, as far as the allocation knows it: the digest of a streamed batch comes only
// with the data.
struct ItemData {
  uint64_t size = 0;
  std::optional<util::Sha256> sha256;
};

namespace blocking {

util::Result<DestinationAllocation> allocate_destination_paths(
    const std::filesystem::path& receive_directory, const std::vector<std::string>& paths,
    const std::vector<ItemKind>& kinds, const std::vector<uint64_t>& sizes,
    const std::vector<std::optional<util::Sha256>>& hashes, bool reuse_existing);

// The first counter form "name(1)", "name(2)", ... that is neither on disk in `parent` nor
// reserved. For an `item`, a form whose partial names hold another item's files is passed over
// too.
util::Result<std::string> available_destination_component(const std::filesystem::path& root,
                                                          const std::filesystem::path& parent,
                                                          const std::string& name,
                                                          const ReservedKeys& reserved,
                                                          const ItemData* item = nullptr);

// The next counter form of the manifest path's last name beside `destination` for an item whose
// destination turned out, once its digest was known, to have another item's files under its
// partial names: free on disk and of every reservation, its partial names free or the item's. The
// caller holds RECEIVE_ALLOCATION_LOCK and reserves the result.
util::Result<std::filesystem::path> relocated_destination(const std::filesystem::path& root,
                                                          const std::filesystem::path& destination,
                                                          const std::string& manifest_path,
                                                          const ItemData& item);

}  // namespace blocking

// Creates the message folder when missing (only for a batch with text or image items) and
// nothing else; the only thing it removes are checkpoints that a finished commit left beside an
// existing file (see ReceivePartial::clear_committed_checkpoints_blocking). `reuse_existing` (the
// sender can resume or skip items) lets a batch merge into an existing folder and keep an identical
// file. The caller holds RECEIVE_ALLOCATION_LOCK until it has reserved the result. The lists are
// read in place, not copied: the caller awaits the result and keeps them meanwhile.
asio::awaitable<util::Result<DestinationAllocation>> allocate_destination_paths(
    const std::filesystem::path& receive_directory, const std::vector<std::string>& paths,
    const std::vector<ItemKind>& kinds, const std::vector<uint64_t>& sizes,
    const std::vector<std::optional<util::Sha256>>& hashes, bool reuse_existing);

}  // namespace engine::storage
