// The receive command's standard input: "SET_OUT" folder updates handled by the reader itself,
// every other line queued for the receive loop, and the parser of approval lines.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/receive/approval_inputs.h"
#include "engine/recv/approval_command.h"
#include "engine/sender_input.h"
#include "util/asio.h"

namespace engine {

// Applies one "SET_OUT" payload (the text after the TAB); prints what happened.
void apply_receive_directory_update(std::string_view payload, SharedReceiveDirectory& folder);

// The longest line the receive command takes from its standard input.
inline constexpr size_t kMaxReceiverInputLine = 64 * 1024;

// Reads lines until the input ends or fails, then closes `queue`. A line that is not UTF-8 or is
// longer than kMaxReceiverInputLine is dropped with a warning.
asio::awaitable<void> read_receiver_stdin(std::shared_ptr<sender_input::SenderInput> input,
                                          std::shared_ptr<SharedReceiveDirectory> folder,
                                          std::shared_ptr<DecisionLineQueue> queue);

}  // namespace engine
