// The receiver's reading of a transfer stream's header and manifest from the stream.
#pragma once

#include <cstdint>

#include "core/stream_io.h"
#include "engine/receive/manifest_parser.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

// Reads the version byte after "KAVR" (context "read batch header").
asio::awaitable<util::Result<uint8_t>> read_batch_version(RecvHalf& in);

// Reads the rest of the header and the whole manifest of a checked version.
asio::awaitable<util::Result<ReceivedBatch>> read_batch_manifest(RecvHalf& in, uint8_t version);

}  // namespace engine
