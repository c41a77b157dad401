// The connections this process is receiving on, so that when the receiver ends (an interrupt, a
// termination request, or its desktop host going away) every sender is told at once that the
// receiver cancelled, instead of waiting for the connection's idle time-out.
#pragma once

#include <chrono>
#include <cstddef>

#include "p2p/connection.h"
#include "util/asio.h"

namespace engine {

// Registers a connection for its lifetime.
class LiveReceive {
 public:
  explicit LiveReceive(p2p::Connection connection);
  ~LiveReceive();
  LiveReceive(const LiveReceive&) = delete;
  LiveReceive& operator=(const LiveReceive&) = delete;

 private:
  uint64_t id_;
};

// Closes every registered connection that is still open with "receiver-cancelled" and waits, at
// most `limit`, until each close is on its way to the peer. Returns how many it closed.
asio::awaitable<size_t> cancel_live_receives(std::chrono::steady_clock::duration limit);

}  // namespace engine
