// The receive loops' accept, and the line the sequential loop keeps of the connections that come
// while it receives on one: a sender that crashed and came back with the same endpoint id
// replaces its own dead connection at once instead of waiting for that one's idle time-out.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "p2p/connection.h"
#include "p2p/endpoint.h"
#include "util/async_queue.h"
#include "util/error.h"
#include "util/runtime.h"

namespace engine {

// Waits for the next connection, refusing those from outside the local networks in LAN-only
// mode before their handshake completes. None when the endpoint accepts no more.
asio::awaitable<std::optional<p2p::Incoming>> accept_next(p2p::Endpoint& endpoint, bool lan_only);

// The next connection with a completed handshake. A peer whose handshake fails leaves the
// listener open for the next one, up to a limit of failures in a row, which is the failure. None
// when the endpoint accepts no more.
asio::awaitable<std::optional<util::Result<p2p::Connection>>> accept_handshaken(
    p2p::Endpoint& endpoint, bool lan_only);

// How long an earlier connection may stay silent, while pinged, before a newcomer takes it for
// gone: a second when its own sender has connected again; longer when another sender waits, since
// that one cannot know that the earlier sender is not merely on a path that dropped for a moment.
inline constexpr std::chrono::milliseconds kSenderBackSilence{1000};
inline constexpr std::chrono::milliseconds kOtherWaitsSilence{3000};

// The silence of an earlier connection when it has ended with its sender: it is pinged four times
// a second and given until it has been silent for `limit`. None when it answered; it is then
// pinged once a second.
asio::awaitable<std::optional<std::chrono::steady_clock::duration>> stopped_answering(
    const p2p::Connection& earlier, std::chrono::milliseconds limit = kSenderBackSilence);

// The line that says a sender's new connection takes the place of its earlier, silent one.
void log_sender_came_back(const p2p::EndpointId& sender,
                          std::chrono::steady_clock::duration silent);

// Takes every connection as it comes, for the sequential loop, which receives on one at a time.
// While it receives on one, a new connection of the same sender whose current one has stopped
// answering closes that one and is next; every other waits in line, in the order they came. A
// current connection silent for longer while another sender waits is closed too (a sender that
// crashed and was started again under a new key), so that the line moves on.
class AcceptLine {
 public:
  AcceptLine(std::shared_ptr<p2p::Endpoint> endpoint, bool lan_only);

  // The next connection in line that is still open; the accept's failure once the endpoint
  // accepts no more. A cancelled wait loses no connection.
  asio::awaitable<util::Result<p2p::Connection>> next();
  // The connection being received on now; none between transfers.
  void receiving(std::optional<p2p::Connection> current);
  // Whether `connection` was closed because its sender came back on a new one.
  bool was_replaced(const p2p::Connection& connection) const;

 private:
  struct Shared {
    std::mutex mutex;
    std::optional<p2p::Connection> current;
    std::optional<p2p::Connection> replacement;
    uint64_t replaced_id = 0;
    util::AsyncQueue<util::Result<p2p::Connection>> line;
    // After a pass that too many failed handshakes ended, accepting waits for the loop's next
    // pass, so that the loop's lines and the new failures keep their order.
    util::AsyncQueue<bool> next_pass;
    bool pass_ended = false;
    explicit Shared(asio::any_io_executor ex) : line(ex), next_pass(ex) {}
  };
  static asio::awaitable<void> take_all(std::shared_ptr<p2p::Endpoint> endpoint, bool lan_only,
                                        std::shared_ptr<Shared> shared);
  static asio::awaitable<bool> replaces_current(Shared& shared, const p2p::Connection& next);

  std::shared_ptr<Shared> shared_;
  rt::TaskHandle task_;
};

}  // namespace engine
