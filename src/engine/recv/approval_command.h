// The parsers of the receive command's standard-input lines: approval commands and the payload of
// a "SET_OUT" folder update.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/receive/transfer_command.h"

namespace engine {

// "ACCEPT", "DECLINE" or "CANCEL", a TAB and a decimal request id (further fields ignored).
std::optional<AndroidTransferCommand> parse_approval_command(std::string_view line);

// The folder a "SET_OUT" payload names: trimmed unpadded base64url of a UTF-8 path to an existing
// folder; none otherwise.
std::optional<std::string> decode_receive_directory(std::string_view payload);

}  // namespace engine
