// The send road shared by `send` and `host`: preparing a batch, running one attempt on a bound
// endpoint with the result lines, and racing an operation against the user's cancel.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/send/send_sources.h"
#include "engine/send_attempt.h"
#include "engine/sender_input.h"

namespace engine {

asio::awaitable<util::Result<void>> run_send(SendOpts opts, std::string ticket,
                                             std::vector<SendSource> sources,
                                             std::shared_ptr<ConnectionSlot> slot,
                                             std::optional<CancelFlag::Reader> cancel);

asio::awaitable<util::Result<void>> run_send_prepared(PreparedBatch batch, SendOpts opts,
                                                      std::string ticket,
                                                      std::shared_ptr<ConnectionSlot> slot,
                                                      std::optional<CancelFlag::Reader> cancel);

// Runs `operation`; with a cancel flag, a cancel first signals and closes the connection in the
// slot, and a failure tells the receiver why unless it ended the connection itself.
asio::awaitable<util::Result<void>> run_sender_operation(
    asio::awaitable<util::Result<void>> operation, std::optional<CancelFlag::Reader> cancel,
    std::shared_ptr<ConnectionSlot> slot);

}  // namespace engine
