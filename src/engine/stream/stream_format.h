// The transfer stream's header and manifest written to a stream, and the receiver's feedback read
// from one; the byte layout itself is in stream_words.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/stream_io.h"
#include "engine/stream/stream_words.h"
#include "engine/stream/transfer_item.h"
#include "util/encoding.h"
#include "util/error.h"

namespace engine {

// Writes the header and every manifest entry in as few writes as is reasonable. On a path that is
// too long the header and the entries before it are still written, then the error is returned.
asio::awaitable<util::Result<void>> write_header_and_manifest(
    SendHalf& out, uint8_t version, std::span<const uint8_t> sender_name_field,
    std::span<const PreparedItem> items);

// Reads one feedback message, with the read contexts "read receiver feedback tag", "read resume
// item index", "read resume offset", "read progress item index", "read receiver progress"; an
// unknown tag fails with "invalid receiver feedback tag: {:?}".
asio::awaitable<util::Result<ReceiverFeedback>> read_receiver_feedback(RecvHalf& in);

}  // namespace engine
