// The incoming-request description: one machine-readable line that shows the desktop what a batch
// waiting for approval holds and who sends it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/receive/batch.h"

namespace engine {

// The compact JSON object: "folders", "items", "peer", "request_id", "total_bytes", "total_files",
// in that order and nothing else. "peer" is the display name, or the sender's verified endpoint
// id (64 lower-case hex digits) when the name is empty.
std::string incoming_request_json(const ReceivedBatch& batch, std::string_view peer_id_hex,
                                  uint64_t request_id);

// The JSON in base64url without padding, as the "INCOMING_REQUEST" line carries it.
std::string encode_incoming_request(const ReceivedBatch& batch, std::string_view peer_id_hex,
                                    uint64_t request_id);

}  // namespace engine
