// Opening a prepared item's data for sending: its registered in-memory payload, or its file.
#pragma once

#include "core/memory_payload.h"
#include "engine/stream/transfer_item.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

// Fails with "transfer item has no file source" for a folder, and with the context "input file
// unavailable: {}" when the file cannot be opened. A final symbolic link is never followed.
asio::awaitable<util::Result<memory_payload::PayloadReader>> open_prepared_item(
    const PreparedItem& item);

// An item opened with its first piece already read, both in one job on the blocking pool, so a
// small file costs one trip there: `filled` bytes from offset 0 are at the start of the buffer.
// When they are the whole declared size, one more byte was tried: `ended` when there was none,
// `longer` when the source has grown.
struct OpenedItem {
  memory_payload::PayloadReader reader;
  size_t filled = 0;
  bool ended = false;
  bool longer = false;
};

// Reads at most min(size, buffer size) bytes. An open or a read fails like open_prepared_item, with
// the context "input file unavailable: {}" (callers add no other). The buffer must outlive the
// wait.
asio::awaitable<util::Result<OpenedItem>> open_and_read_prepared_item(const PreparedItem& item,
                                                                      std::span<uint8_t> buffer);

}  // namespace engine
