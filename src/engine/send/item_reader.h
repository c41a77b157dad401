// Opening a prepared item's data for sending: its registered in-memory payload, or its file.
#pragma once

#include "engine/memory_payload.h"
#include "engine/send/transfer_item.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

// Fails with "transfer item has no file source" for a folder, and with the context "input file
// unavailable: {}" when the file cannot be opened. A final symbolic link is never followed.
asio::awaitable<util::Result<memory_payload::PayloadReader>> open_prepared_item(
    const PreparedItem& item);

}  // namespace engine
