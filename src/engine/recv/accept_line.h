// The receive loops' accept, and the line the sequential loop keeps of the connections that come
// while it receives on one: a sender that crashed and came back with the same endpoint id
// replaces its own dead connection at once instead of waiting for that one's idle time-out.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "p2p/connection.h"
#include "p2p/endpoint.h"
#include "util/async_queue.h"
#include "util/error.h"
#include "util/runtime.h"

namespace engine {

// Waits for the next connection, refusing those from outside the local networks in LAN-only
// mode before their handshake completes. None when the endpoint accepts no more.
asio::awaitable<std::optional<p2p::Incoming>> accept_next(p2p::Endpoint& endpoint, bool lan_only);

// How long an earlier connection of a sender that has connected again may stay silent, while
// pinged, before the new one takes its place. Nothing else closes a connection for its silence
// once its transfer is under way: a path may drop for a while (a roam, a short suspend, a NAT
// that rebinds) and come back, and only the idle time-out tells that it will not.
inline constexpr std::chrono::milliseconds kSenderBackSilence{1000};

// The most connections that wait for their turn (or for their handshake) while the receiver is
// busy; one more is told that the receiver is busy and when to try again.
inline constexpr size_t kMaxWaitingConnections = 64;
// What a sender turned away for want of room is told to wait before it tries again.
inline constexpr std::chrono::seconds kBusyRetryAfter{3};

// Whether an earlier connection has ended with its sender: it is pinged four times a second and
// watched for `limit`. The silence it kept through that time; none when it answered (it is then
// pinged once a second). Only the silence while pinged counts: a connection waiting for its turn
// or for a decision has nothing to send and may have been quiet for longer.
asio::awaitable<std::optional<std::chrono::steady_clock::duration>> stopped_answering(
    const p2p::Connection& earlier, std::chrono::milliseconds limit = kSenderBackSilence);

// The line that says a sender's new connection takes the place of its earlier, silent one.
void log_sender_came_back(const p2p::EndpointId& sender,
                          std::chrono::steady_clock::duration silent);

// Closes a connection that came while `waiting` connections are in line or beyond the receive
// slots, after its handshake: its sender is told that the receiver is busy and when to try again.
// Each refusal is logged.
void refuse_as_busy(const p2p::Connection& connection, std::string_view why);

// Takes every connection as it comes, for the sequential loop, which receives on one at a time.
// Handshakes run side by side, so a dialler that vanished in the middle of one holds up nobody.
// A new connection of a sender whose current or waiting connection has stopped answering takes
// that one's place; every other waits in line, in the order its handshake completed, watched for
// silence as a sender before its approval is. One in line that does not answer for now lets
// those behind it go first. Beyond kMaxWaitingConnections a sender is refused as busy.
class AcceptLine {
 public:
  AcceptLine(std::shared_ptr<p2p::Endpoint> endpoint, bool lan_only);
  ~AcceptLine();
  AcceptLine(const AcceptLine&) = delete;
  AcceptLine& operator=(const AcceptLine&) = delete;

  // The next connection in line that is still open, which is the current one from then on; the
  // accept's failure once the endpoint accepts no more, or too many failed handshakes in a row
  // (which end a pass of the loop). A cancelled wait loses no connection.
  asio::awaitable<util::Result<p2p::Connection>> next();
  // The current connection's transfer has ended.
  void finished();
  // Whether `connection` was closed because its sender came back on a new one.
  bool was_replaced(const p2p::Connection& connection) const;

 private:
  struct Shared;
  static asio::awaitable<void> take_all(std::shared_ptr<p2p::Endpoint> endpoint, bool lan_only,
                                        std::shared_ptr<Shared> shared);
  static asio::awaitable<void> admit(p2p::Incoming incoming, std::shared_ptr<Shared> shared);
  static asio::awaitable<void> place(p2p::Connection next, std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_;
  rt::TaskHandle task_;
};

}  // namespace engine
