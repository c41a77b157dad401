// One send attempt of one batch to one receiver: dialing with direct-path probing, header and
// manifest, approval, item data with receiver feedback, verdict, summary and the "done" close.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/path_watch.h"
#include "engine/close_reasons.h"
#include "engine/relay_choice.h"
#include "engine/sender_input.h"
#include "engine/stream/transfer_item.h"
#include "p2p/endpoint.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

// The options of one send, built once from the command line.
struct SendOpts {
  RelayChoice relay;
  uint64_t probe_secs = 8;  // at least 1
  uint64_t observe_secs = 0;
  uint32_t tries = 4;
  uint16_t bind_port = 0;
};

// The connection to the receiver, shared between the attempt (which stores every connection it
// establishes) and the command's cancel and failure handling. The lock is held only to look at or
// replace the content.
class ConnectionSlot {
 public:
  void set(p2p::Connection connection) {
    std::lock_guard lock(mutex_);
    connection_ = std::move(connection);
  }
  void clear() {
    std::lock_guard lock(mutex_);
    connection_.reset();
  }
  std::optional<p2p::Connection> get() const {
    std::lock_guard lock(mutex_);
    return connection_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<p2p::Connection> connection_;
};

struct SendBatchSuccess {
  std::shared_ptr<PathObs> observation;
  std::vector<DialRecord> dials;
  size_t entries = 0;
};

// The attempt's outcome with the guard of its connection, which the caller releases only after it
// has applied its own failure handling.
struct SendBatchResult {
  util::Result<SendBatchSuccess> outcome;
  std::unique_ptr<ConnectionGuard> guard;
};

// `cancel` is the command's own cancel flag (absent without "--cancel-stdin"): a connection that
// closes during its probe after the user cancelled is never redialled.
asio::awaitable<SendBatchResult> send_batch(std::shared_ptr<p2p::Endpoint> endpoint,
                                            p2p::EndpointAddr receiver,
                                            std::vector<PreparedItem> items, bool streamed_hashes,
                                            bool digests_pending, SendOpts opts,
                                            std::shared_ptr<ConnectionSlot> slot,
                                            std::optional<CancelFlag::Reader> cancel);

}  // namespace engine
