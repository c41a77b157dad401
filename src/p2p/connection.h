// A QUIC connection to a peer endpoint and its bidirectional streams. Handles are cheap to copy
// (connections) or move-only (stream halves) and may be used from any task; the connection's state
// lives on its endpoint's strand.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "p2p/keys.h"
#include "p2p/path.h"
#include "p2p/watch.h"
#include "util/asio.h"
#include "util/error.h"

namespace p2p {

namespace detail {
struct ConnImpl;
struct StreamState;
}  // namespace detail

enum class Side { Client, Server };
// "Client" for the dialling side, "Server" for the accepting side.
const char* side_name(Side side);

// Why a connection ended.
struct CloseError {
  enum class Kind {
    ApplicationClosed,  // the peer's application closed with a code and reason
    ConnectionClosed,   // the peer's transport closed with an error
    LocallyClosed,      // this side closed it
    TimedOut,           // no packet within the idle time-out
    HandshakeFailed,    // this side refused the handshake
    TransportError,     // this side's transport failed
  };
  Kind kind = Kind::LocallyClosed;
  uint64_t code = 0;
  std::string reason;

  // The diagnostic text: the kind and, for a close by the peer's application, the code and the
  // reason as text. A local close carries no reason.
  std::string to_string() const;
};

struct ConnectionStats {
  uint64_t udp_tx_bytes = 0;
  uint64_t udp_rx_bytes = 0;
  uint64_t udp_tx_datagrams = 0;
  uint64_t udp_rx_datagrams = 0;
  uint64_t sent_packets = 0;
  uint64_t stream_frames = 0;
  uint64_t congestion_events = 0;
  std::chrono::nanoseconds smoothed_rtt{0};
  std::chrono::nanoseconds min_rtt{0};
  uint64_t cwnd = 0;
  uint64_t bytes_in_flight = 0;
  uint64_t delivery_rate_bytes_per_sec = 0;
  size_t max_udp_payload = 0;
};

// The sending half of a stream. Dropping it without finish() or reset() finishes it.
class SendStream {
 public:
  SendStream() = default;
  ~SendStream();
  SendStream(SendStream&&) noexcept = default;
  SendStream& operator=(SendStream&& other) noexcept;

  int64_t id() const;
  // Queues every byte; waits while the stream's send buffer is full. A write of a piece (64 KiB) or
  // more that fits returns without waiting for the connection's thread; when the stream can no
  // longer take bytes, that write's bytes are dropped and the next write or finish fails with the
  // cause.
  asio::awaitable<util::Result<void>> write_all(std::span<const uint8_t> bytes);
  // Queues small bytes without waiting for the connection's thread: they leave in order with
  // every write and finish called before or after. Nothing is returned; when the stream can no
  // longer take bytes, the next awaited write or finish fails with the same cause. The send
  // buffer's limit is not waited for, so the caller bounds what it queues this way.
  void write_later(std::vector<uint8_t> bytes);
  // Whether the stream holds as much unacknowledged data as it takes before writes wait.
  bool backlog_full() const;
  // Waits while the backlog is full, as a write would; a writer of write_later calls it to hold
  // itself back. Returns at once, without a trip to the connection's thread, when there is room.
  // Fails when the stream stops taking bytes while it waits.
  asio::awaitable<util::Result<void>> wait_for_room();
  // Ends this direction after the queued bytes.
  asio::awaitable<util::Result<void>> finish();
  // write_all, then finish, with the end queued in the same step as the last bytes: once those
  // bytes can reach the peer, its reaction (stopping the stream, closing) can no longer fail the
  // end. For a final message a peer answers at once.
  asio::awaitable<util::Result<void>> write_all_and_finish(std::span<const uint8_t> bytes);
  // Waits until the end has been sent and the peer has acknowledged every queued byte, or until
  // it stopped this direction; fails when the connection ends first.
  asio::awaitable<util::Result<void>> wait_acknowledged();
  // Abandons this direction with an application error code.
  void reset(uint64_t code);

 private:
  friend struct detail::ConnImpl;
  friend class Connection;
  SendStream(std::shared_ptr<detail::ConnImpl> c, std::shared_ptr<detail::StreamState> s)
      : conn_(std::move(c)), state_(std::move(s)) {}
  std::shared_ptr<detail::ConnImpl> conn_;
  // Queues a write that fits in the send buffer from the calling thread; false when it has to
  // go through the strand.
  bool queue_without_wait(std::span<const uint8_t> bytes);

  std::shared_ptr<detail::StreamState> state_;
  bool done_ = false;
};

// The receiving half of a stream. Dropping it before the end asks the peer to stop sending.
class RecvStream {
 public:
  RecvStream() = default;
  ~RecvStream();
  RecvStream(RecvStream&&) noexcept = default;
  RecvStream& operator=(RecvStream&& other) noexcept;

  int64_t id() const;
  // Reads what is there (waiting for at least one byte); 0 at the end of the stream. A read
  // cancelled while it still waits takes nothing.
  asio::awaitable<util::Result<size_t>> read(std::span<uint8_t> buf);
  // Waits until a read would not wait (bytes buffered, the end, or a failure) and takes nothing.
  // Racing this against a timer is safe, unlike racing `read`: a read can finish on the
  // connection's strand and still lose the race, and its bytes would go with it.
  asio::awaitable<void> wait_readable();
  // A read that never waits: what is buffered (0 at the end of the stream), or nothing when a
  // read would have to wait. Cheaper than racing wait_readable against a timer when the bytes
  // usually are already there.
  asio::awaitable<util::Result<std::optional<size_t>>> read_available(std::span<uint8_t> buf);
  // Fills `buf` completely; an end before that is a failure. Up to 1 MiB is taken at once, so a
  // cancelled wait loses no data.
  asio::awaitable<util::Result<void>> read_exact(std::span<uint8_t> buf);
  // Everything up to the end, failing beyond `limit` bytes.
  asio::awaitable<util::Result<std::vector<uint8_t>>> read_to_end(size_t limit);
  // Asks the peer to stop sending (STOP_SENDING) with an application error code.
  void stop(uint64_t code);

 private:
  friend struct detail::ConnImpl;
  friend class Connection;
  RecvStream(std::shared_ptr<detail::ConnImpl> c, std::shared_ptr<detail::StreamState> s)
      : conn_(std::move(c)), state_(std::move(s)) {}
  std::shared_ptr<detail::ConnImpl> conn_;
  std::shared_ptr<detail::StreamState> state_;
  bool done_ = false;
};

struct BiStream {
  SendStream send;
  RecvStream recv;
};

class Connection {
 public:
  // An empty handle, only to be assigned to.
  Connection() = default;
  explicit Connection(std::shared_ptr<detail::ConnImpl> impl) : impl_(std::move(impl)) {}

  // A process-unique number for log lines.
  uint64_t stable_id() const;
  EndpointId remote_id() const;
  Side side() const;
  std::string alpn() const;

  // Closes with an application code and reason; the first close of a connection wins.
  void close(uint64_t code, std::string_view reason) const;
  // The reason it ended, or the reason of the close asked for; none while open.
  std::optional<CloseError> close_reason() const;
  // Waits until the connection has ended.
  asio::awaitable<CloseError> closed() const;

  asio::awaitable<util::Result<BiStream>> open_bi() const;
  // The next stream the peer opened.
  asio::awaitable<util::Result<BiStream>> accept_bi() const;

  // The path list as last published (kind, addresses, RTT and counters at that moment).
  PathList paths() const;
  // Changes of the path list; the stream ends when the connection has ended.
  Watchable<PathList>::Watcher watch_paths(asio::any_io_executor ex) const;
  // The path list with current RTT and counters.
  asio::awaitable<PathList> current_paths() const;
  asio::awaitable<ConnectionStats> stats() const;

  // How long the peer has not been heard from (no datagram of this connection).
  asio::awaitable<std::chrono::steady_clock::duration> silence() const;
  // Pings the peer whenever the connection has been idle for `interval`, so that a peer that
  // still answers is never silent for long; zero restores the usual keep-alive.
  void keep_alive_every(std::chrono::milliseconds interval) const;

  // Keeps `object` as long as the connection's state lives, that is until the connection has
  // ended and no handle is left. What other layers keep per connection can go with it, in the
  // object's destructor.
  void attach(std::shared_ptr<void> object) const;

  friend bool operator==(const Connection& a, const Connection& b) { return a.impl_ == b.impl_; }

 private:
  static asio::awaitable<util::Result<BiStream>> open_bi_on_strand(
      std::shared_ptr<detail::ConnImpl> impl);
  static asio::awaitable<util::Result<BiStream>> accept_bi_on_strand(
      std::shared_ptr<detail::ConnImpl> impl);
  std::shared_ptr<detail::ConnImpl> impl_;
};

}  // namespace p2p
