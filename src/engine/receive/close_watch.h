// A wait for the end of a connection that can be abandoned: a helper task waits for the close and
// wakes the one consumer, so the consumer can race the close against other events and drop the
// wait whenever another event wins.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "engine/receive/approval_inputs.h"
#include "p2p/connection.h"
#include "util/asio.h"

namespace engine {

class CloseWatch {
 public:
  // Starts the helper task; it ends with the connection.
  explicit CloseWatch(const p2p::Connection& connection);

  // Waits for the close; a cancelled wait returns at once with a default (local) close error,
  // which a caller racing it against other events never looks at.
  asio::awaitable<p2p::CloseError> wait();

 private:
  struct State {
    std::mutex mutex;
    std::optional<p2p::CloseError> error;
    WakeSignal wake;
  };
  std::shared_ptr<State> state_;
};

}  // namespace engine
