// Turning the sources a user chose into the flat, ordered item list of one batch (folder walk that
// never follows symbolic links, folder filter, unique top-level names) and preparing the items for
// the manifest (sizes, and digests unless the batch streams them).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/folder_filter.h"
#include "engine/send/unique_name.h"
#include "engine/stream/transfer_item.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

// Expands the sources in order into 1 to 100000 items: one per top-level file, text or image, one
// per folder and per entry below it (depth-first, siblings in byte order of their names). Blocking.
util::Result<std::vector<TransferItem>> expand_send_sources(std::span<const SendSource> sources);

// Appends the contents of the folder at `dir` below the manifest path `manifest_prefix`;
// `relative_prefix` is the folder's path below the selected top-level folder ("" for that folder
// itself). Blocking.
util::Result<void> append_directory_items(const std::string& dir,
                                          const std::string& manifest_prefix,
                                          const std::string& relative_prefix,
                                          std::vector<TransferItem>& items,
                                          const FolderFilter& filter);

struct PreparedBatch {
  std::vector<PreparedItem> items;
  // Set when the batch holds a folder: digests then travel with the data (version 3) and every
  // prepared digest is zero.
  bool streamed_hashes = false;
  // Set for a batch without folders prepared with its hashing left for later: its digests are
  // still zero and are computed while the connection is set up, before its manifest is written.
  bool digests_pending = false;
};

// Expands the sources and measures every item; a batch without folders is also fully hashed.
// File work runs on the blocking pool.
asio::awaitable<util::Result<PreparedBatch>> prepare_send_items_for_transfer(
    std::vector<SendSource> sources);

// The same, except that a batch without folders is not hashed yet (`digests_pending`): each of
// its files is only opened once, so that one that cannot be read still fails here.
asio::awaitable<util::Result<PreparedBatch>> prepare_send_items_hashing_later(
    std::vector<SendSource> sources);

}  // namespace engine
