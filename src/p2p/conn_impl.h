// Inner state of endpoints, connections and streams. Everything here is touched only on the
// endpoint's strand, except the fields marked as guarded by a mutex or atomic.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <ngtcp2/ngtcp2.h>
#include <ngtcp2/ngtcp2_crypto.h>

#include "p2p/connection.h"
#include "p2p/endpoint.h"
#include "p2p/tls.h"
#include "p2p/udp_socket.h"
#include "util/asio.h"

namespace p2p::detail {

using Strand = asio::strand<asio::io_context::executor_type>;

// Connection ids and the datagram payload of a path whose limit is not measured: the endpoint
// routes by the ids it chose, and both sides size their packets alike.
inline constexpr size_t kCidLen = 16;
inline constexpr size_t kStandardPayload = 1452;

// Runs `f` on `strand` and resumes the caller on its own executor with the result. The initiation
// is a named local: GCC 12 destroys capturing temporaries inside a co_await expression twice.
template <typename F>
auto run_on(Strand strand, F f) -> asio::awaitable<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    auto init = [strand](auto handler, F fn) {
      auto work = asio::prefer(asio::get_associated_executor(handler),
                               asio::execution::outstanding_work.tracked);
      asio::dispatch(strand, [handler = std::move(handler), fn = std::move(fn),
                              work = std::move(work)]() mutable {
        fn();
        asio::dispatch(work, std::move(handler));
      });
    };
    co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
        std::move(init), asio::use_awaitable, std::move(f));
  } else {
    auto init = [strand](auto handler, F fn) {
      auto work = asio::prefer(asio::get_associated_executor(handler),
                               asio::execution::outstanding_work.tracked);
      asio::dispatch(strand, [handler = std::move(handler), fn = std::move(fn),
                              work = std::move(work)]() mutable {
        auto result = fn();
        asio::dispatch(work, [handler = std::move(handler), result = std::move(result)]() mutable {
          std::move(handler)(std::move(result));
        });
      });
    };
    co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(R)>(
        std::move(init), asio::use_awaitable, std::move(f));
  }
}

// Runs the coroutine `op` on `strand` and resumes the caller on its own executor with the result.
// A cancellation of the caller reaches `op` only by way of the strand: emitted directly, it would
// run on the cancelling thread, inside the wait `op` has pending on the strand, while the strand
// may be completing that same wait (the connection ending wakes every wait at once).
template <typename T>
asio::awaitable<T> on_strand(Strand strand, asio::awaitable<T> op) {
  struct Relay {
    asio::cancellation_signal signal;
    bool finished = false;  // on the strand: `op` is gone, nothing left to cancel
  };
  auto init = [strand](auto handler, asio::awaitable<T> task) {
    auto relay = std::make_shared<Relay>();
    auto slot = asio::get_associated_cancellation_slot(handler);
    if (slot.is_connected()) {
      slot.assign([strand, relay](asio::cancellation_type type) {
        asio::post(strand, [relay, type] {
          if (!relay->finished) relay->signal.emit(type);
        });
      });
    }
    auto work = asio::prefer(asio::get_associated_executor(handler),
                             asio::execution::outstanding_work.tracked);
    auto done = [strand, relay, handler = std::move(handler), work = std::move(work)](
                    std::exception_ptr e, T value) mutable {
      // Handed on from a strand job of its own, which runs once the finished coroutine has been
      // torn down, so nothing of it is left when `relay` goes.
      asio::post(strand, [relay, handler = std::move(handler), work = std::move(work), e,
                          value = std::move(value)]() mutable {
        relay->finished = true;
        asio::dispatch(work, [handler = std::move(handler), e, value = std::move(value)]() mutable {
          std::move(handler)(e, std::move(value));
        });
      });
    };
    asio::co_spawn(strand, std::move(task),
                   asio::bind_cancellation_slot(relay->signal.slot(), std::move(done)));
  };
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&,
                                          void(std::exception_ptr, T)>(
      std::move(init), asio::use_awaitable, std::move(op));
}

// Wakes the coroutines (on the strand) that wait for a state change. The timer never expires;
// notify() cancels the waits, which then re-check their condition.
struct Signal {
  explicit Signal(const Strand& strand) : timer(strand, asio::steady_timer::time_point::max()) {}
  void notify() { timer.cancel(); }
  // False when the waiting task itself was cancelled.
  asio::awaitable<bool> wait();
  asio::steady_timer timer;
};

inline uint64_t now_ts() {
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// What one stream may hold queued and not yet acknowledged before writers wait, at the least and
// at the most; between the two it follows the path's bandwidth-delay product (see
// `send_buffer_limit_for`).
constexpr uint64_t kSendBufferLimit = 8ull << 20;
constexpr uint64_t kMaxSendBufferLimit = 96ull << 20;

// The bytes a path carries in one round trip at the given rate.
inline uint64_t bandwidth_delay_product(uint64_t rate_per_sec, uint64_t rtt_ns) {
  return uint64_t(double(rate_per_sec) * double(rtt_ns) / 1e9);
}

// A stream's send buffer holds everything from its first unacknowledged byte on, and one lost
// packet keeps all bytes sent after it there until its repair is acknowledged, a round trip and
// more later. So on a lossy path the buffer must hold several bandwidth-delay products or it,
// not the congestion controller, caps what is in flight (at 1 Gbit/s, 100 ms and 0.5 % loss
// 8 MiB held the flight to half the path's bandwidth-delay product and less). The limit only grows:
// a rate sample taken while the buffer held the flight back is low, and shrinking on it would hold
// it back further.
inline uint64_t send_buffer_limit_for(uint64_t current, uint64_t delivery_rate_per_sec,
                                      uint64_t rtt_ns) {
  return std::max(current, std::min(kMaxSendBufferLimit,
                                    4 * bandwidth_delay_product(delivery_rate_per_sec, rtt_ns)));
}

// The most a paced path may have in flight: 1.5 bandwidth-delay products of the measured
// delivery rate and the path's minimum RTT, at least 64 packets; no limit before the first rate
// sample, nor on a path under 5 ms (a LAN, where the hosts' own work makes most of the RTT).
// BBR keeps two products in flight, one of them in the bottleneck's queue; beside a flow that
// fills the queue and halves at each loss (TCP CUBIC) that left the other 1 % of the link. With
// the cap the queue keeps room: a flow that takes more than its share sees its own RTT grow
// above the minimum and its rate fall to cap / RTT. On a path with random loss and no queue the
// RTT stays near the minimum and the cap cost nothing measurable.
inline uint64_t flight_cap_for(uint64_t delivery_rate_per_sec, uint64_t min_rtt_ns,
                               size_t max_payload) {
  constexpr uint64_t kLanRtt = 5'000'000;
  if (delivery_rate_per_sec == 0 || min_rtt_ns == UINT64_MAX || min_rtt_ns < kLanRtt)
    return UINT64_MAX;
  const uint64_t bdp = bandwidth_delay_product(delivery_rate_per_sec, min_rtt_ns);
  return std::max<uint64_t>(bdp + bdp / 2, 64 * uint64_t(max_payload));
}

// Awaited writes are queued in pieces of at most this size.
constexpr size_t kSendPiece = 64 << 10;
// Received stream bytes are packed into blocks of this size (below malloc's mmap threshold).
constexpr size_t kReceiveBlock = 64 << 10;

struct StreamState {
  StreamState(const Strand& strand, int64_t stream_id)
      : id(stream_id), send_signal(strand), recv_signal(strand) {}
  int64_t id;

  // Sending: queued bytes stay in `chunks` until the peer acknowledged them.
  std::deque<std::vector<uint8_t>> chunks;
  size_t front_acked = 0;   // acknowledged bytes of chunks.front()
  size_t cursor_chunk = 0;  // first byte not yet handed to ngtcp2
  size_t cursor_off = 0;
  // Queued and not yet acknowledged. Atomic: a writer on another thread tells from it whether a
  // write would wait, and counts the bytes it queues without a trip to the strand.
  std::atomic<uint64_t> buffered{0};
  // Set on the strand once the stream has dropped bytes it could no longer take, so that the
  // writer's next write, which would otherwise queue from its own thread, goes to the strand and
  // fails there with the cause.
  std::atomic<bool> dropped_bytes{false};
  uint64_t unsent = 0;  // queued and not yet handed to ngtcp2
  bool fin_queued = false;
  bool fin_sent = false;
  bool write_blocked = false;
  // Reset here, stopped by the peer (ngtcp2 reports that by refusing the next write; its
  // stop-sending callback is about this side's own stop), or the stream ended.
  bool send_shut = false;
  Signal send_signal;

  // Receiving: bytes delivered by ngtcp2 and not yet read by the application.
  std::deque<std::vector<uint8_t>> rbuf;
  size_t rfront_off = 0;
  uint64_t rbuffered = 0;
  bool fin_received = false;
  bool end_read = false;  // the application has seen the end
  std::optional<uint64_t> reset_by_peer;
  bool read_stopped = false;
  Signal recv_signal;

  bool closed = false;

  // Emptied buffers kept for reuse, so steady transfers allocate nothing per packet. Writers
  // take them on their own threads while the strand gives acknowledged ones back.
  std::mutex spare_mutex;
  std::vector<std::vector<uint8_t>> spare;
  std::vector<uint8_t> fresh_buffer(const uint8_t* data, size_t len) {
    std::vector<uint8_t> b;
    {
      std::lock_guard lock(spare_mutex);
      if (!spare.empty()) {
        b = std::move(spare.back());
        spare.pop_back();
      }
    }
    b.assign(data, data + len);
    return b;
  }
  // Appends received bytes to the last receive block while it has room. A packet carries some
  // 1,400 bytes, so a buffer each would mean an allocation, a free and a queue entry per packet
  // whenever the reader lags behind the spares; packed, a 64 KiB block holds about 45 of them.
  void buffer_received(const uint8_t* data, size_t len) {
    rbuffered += len;
    while (len > 0) {
      if (rbuf.empty() || rbuf.back().size() == rbuf.back().capacity()) {
        std::vector<uint8_t> block;
        if (!spare_blocks.empty()) {
          block = std::move(spare_blocks.back());
          spare_blocks.pop_back();
          block.clear();
        }
        block.reserve(kReceiveBlock);
        rbuf.push_back(std::move(block));
      }
      auto& back = rbuf.back();
      const size_t n = std::min(len, back.capacity() - back.size());
      back.insert(back.end(), data, data + n);
      data += n;
      len -= n;
    }
  }
  // Only buffers of a piece's size are kept: a larger one that a queued write handed over would
  // keep its whole capacity for a piece, and 256 of them held 64 MiB for nothing.
  void recycle(std::vector<uint8_t>&& b) {
    if (b.capacity() > kSendPiece) return;
    std::lock_guard lock(spare_mutex);
    if (spare.size() < 256) spare.push_back(std::move(b));
  }
  // Read receive blocks kept for reuse: 2 MiB of them, so that an idle stream does not hold on to
  // what a lagging reader once needed.
  std::vector<std::vector<uint8_t>> spare_blocks;
  void recycle_block(std::vector<uint8_t>&& b) {
    if (spare_blocks.size() < 32) spare_blocks.push_back(std::move(b));
  }

  bool wants_send() const {
    return !send_shut && !write_blocked && (unsent > 0 || (fin_queued && !fin_sent));
  }
};

struct EndpointImpl;
class RelayTransport;

// Answers a short-header packet for a connection this endpoint does not know (any more) with a
// stateless reset, which ends the peer's side at once.
void send_stateless_reset(UdpSocket& socket, const UdpSocket::Datagram& d, const uint8_t* dcid,
                          size_t dcidlen);
// Ends the connection whose peer sent this reset (its last bytes are a token the peer gave);
// false when it is no reset for any connection of `ep`.
bool take_stateless_reset(EndpointImpl& ep, const UdpSocket::Datagram& d);

struct ConnImpl : std::enable_shared_from_this<ConnImpl> {
  enum class State { Handshaking, Open, Closing, Draining, Gone };

  ConnImpl(std::shared_ptr<EndpointImpl> ep, Side side, UdpSocket* socket);
  ~ConnImpl();

  // Creation (on the strand).
  util::Result<void> init_client(const EndpointId& expected, const SocketAddr& remote,
                                 const std::string& alpn);
  util::Result<void> init_server(const ngtcp2_pkt_hd& hd, const SocketAddr& remote);

  // Driving.
  void on_datagram(const UdpSocket::Datagram& d);
  void write();
  void schedule_write();
  void arm_timer();
  // The keep-alive interval of an open connection; zero: the usual one.
  void set_keep_alive(std::chrono::milliseconds interval);
  void on_timer();
  // Looks after an open connection's path every quarter second: probes it at a short interval
  // while nothing is acknowledged, falls back to the smallest datagrams where large ones vanish,
  // and tells the path watchers when data stops and starts moving.
  void start_watch();
  void arm_watch();
  // `heard`: a packet from the peer has just ended a silence.
  void watch_path(bool heard = false);
  // `silent`: the time since the peer was last heard from.
  void fire_probe(const ngtcp2_conn_stat& cstat, uint64_t now, uint64_t silent, bool heard);
  void send_path_datagram(uint64_t now);
  // Packets carrying stream data that ngtcp2 declared lost, over all streams so far.
  uint64_t lost_packets() const;
  void handle_error(int rv);
  void close_local(uint64_t code, const std::string& reason);
  // Closes a connection the application refused, as the transport's CONNECTION_REFUSED.
  void refuse();
  // Lets an accepted connection's handshake go on: the datagrams held back until the
  // application took its decision are read now.
  void admit();
  void close_with_transport_error(ngtcp2_connection_close_error& ccerr, CloseError error);
  void enter_ended(CloseError error, bool draining);
  void forget();
  void resend_close();
  void check_path();
  void publish_paths();
  PathList make_paths(bool fresh) const;
  // The peer's address as the path list names it (a relay for a relayed route).
  TransportAddr remote_transport() const;
  ConnectionStats make_stats() const;
  bool send_packets(const SocketAddr& to, const uint8_t* data, size_t len, size_t segment);

  // Streams.
  std::shared_ptr<StreamState> new_stream(int64_t id);
  void consume(StreamState& s, size_t n);
  void stream_gone(StreamState& s);
  bool ended() const {
    return state == State::Closing || state == State::Draining || state == State::Gone;
  }
  util::Error ended_error() const;

  // Sets the close reason unless one is set; returns whether this call set it.
  bool set_close_error(CloseError error);
  std::optional<CloseError> close_error() const {
    std::lock_guard lock(close_mutex);
    return close_error_;
  }
  // Whether a close reason is set, read without the lock by writers on other threads.
  bool closing() const { return closing_.load(std::memory_order_acquire); }

  std::shared_ptr<EndpointImpl> ep;
  Strand strand;
  Side side;
  uint64_t stable_id;
  UdpSocket* socket;
  ngtcp2_conn* conn = nullptr;
  tls::PeerCheck check;
  tls::Session tls;
  std::string alpn;
  State state = State::Handshaking;
  bool handshake_done = false;  // this side completed the handshake (for the accepting side)
  // On the accepting side, until the application admits or refuses the connection (or the
  // admission wait has passed), every datagram after the first is held back, so that a refused
  // peer's handshake never completes.
  bool admitted = true;
  std::vector<std::pair<std::vector<uint8_t>, SocketAddr>> held;
  asio::steady_timer admission_timer{strand};
  std::string failure;      // why this side refused the handshake, when it did
  bool peer_reset = false;  // a stateless reset from the peer ended the connection
  std::vector<std::string> cids;

  asio::steady_timer timer;
  uint64_t armed_expiry = 0;
  bool write_scheduled = false;
  bool tx_blocked = false;
  std::vector<uint8_t> pending_tx;
  size_t pending_segment = 0;
  SocketAddr pending_to;
  std::vector<uint8_t> close_packet;
  SocketAddr close_to;

  Signal state_signal;    // handshake done or connection ended
  Signal streams_signal;  // a stream arrived or stream credit grew
  std::shared_ptr<asio::steady_timer> dial_waker;

  std::map<int64_t, std::shared_ptr<StreamState>> streams;
  std::deque<std::shared_ptr<StreamState>> incoming;

  // Path bookkeeping.
  uint64_t path_id = 0;
  SocketAddr path_remote;
  SocketAddr path_local;
  PathStats path_base;  // counters at the start of the current path
  Watchable<PathList> paths;

  // Counters.
  uint64_t udp_tx_bytes = 0, udp_rx_bytes = 0, udp_tx_datagrams = 0, udp_rx_datagrams = 0;
  // When the peer was last heard from: any datagram of this connection.
  std::chrono::steady_clock::time_point last_rx_at = std::chrono::steady_clock::now();
  uint64_t stream_frames = 0, congestion_events = 0;
  // The streams' send buffer limit (`send_buffer_limit_for`), read by writers on any thread.
  std::atomic<uint64_t> send_buffer_limit{kSendBufferLimit};
  // Datagrams the route could not carry whole, sent in IP fragments, and the route's MTU then.
  uint64_t fragmented_datagrams = 0;
  size_t fragment_mtu = 0;
  uint64_t last_recovery_ts = UINT64_MAX;
  uint64_t closed_stream_losses = 0;  // lost packets of streams that are gone

  // The path watch (watch_path). Timestamps are ngtcp2's (now_ts()).
  asio::steady_timer watch_timer{strand};
  // The largest datagram payload this side sends: none, or the smallest QUIC allows after large
  // datagrams stopped arriving while small ones still did.
  size_t payload_cap = SIZE_MAX;
  uint64_t black_holes = 0;
  uint64_t lowered_at = 0;     // the cap came down and it is not yet known whether that helped
  uint64_t raise_at = 0;       // when a capped path tries large datagrams again
  uint64_t raise_wait = 0;     // the wait before the next such try
  uint64_t raising_since = 0;  // trying large datagrams again since then
  uint64_t probed_at = 0;      // the last probe sent ahead of ngtcp2's backed-off timer
  uint64_t path_datagram_at = 0;
  // Since when nothing of this side has been acknowledged and nothing heard from the peer, once
  // that lasted long enough to tell (0: data moves); the length of the last such wait.
  uint64_t waiting_since = 0;
  uint64_t last_wait = 0;

  mutable std::mutex close_mutex;
  std::optional<CloseError> close_error_;  // guarded by close_mutex
  std::atomic<bool> closing_{false};       // close_error_ is set

  std::mutex attached_mutex;
  std::vector<std::shared_ptr<void>> attached;  // guarded by attached_mutex
};

// The endpoint's own event loop: one thread runs it, so the sockets, timers and ngtcp2 state of
// the endpoint never wake or wait for the runtime's other threads. The thread keeps the context
// alive until its loop has returned, whichever side lets go last.
struct EndpointThread {
  asio::io_context ctx{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{ctx.get_executor()};
  static std::shared_ptr<EndpointThread> start();
};

// Lets the endpoint's loop end once everything bound to it is gone (it is destroyed just before
// the thread handle, after every socket and timer of the endpoint).
struct ThreadRelease {
  std::shared_ptr<EndpointThread> thread;
  ~ThreadRelease() {
    if (thread) asio::post(thread->ctx, [t = thread] { t->work.reset(); });
  }
};

struct EndpointImpl : std::enable_shared_from_this<EndpointImpl> {
  explicit EndpointImpl(const SecretKey& key);

  std::shared_ptr<EndpointThread> thread;
  ThreadRelease release;

  asio::awaitable<void> read_loop(UdpSocket* sock);
  void dispatch(UdpSocket* sock, const UdpSocket::Datagram& d);
  // Lets every connection that received packets since the last call write.
  void write_dirty();
  void register_cid(const std::string& cid, const std::shared_ptr<ConnImpl>& c);
  void unregister_cid(const std::string& cid);
  void remove(ConnImpl* c);
  // Hands a connection that a peer's first packet started to the accept queue.
  void offer_incoming(const std::shared_ptr<ConnImpl>& c);
  void wait_writable(UdpSocket* sock);
  UdpSocket* socket_for(const SocketAddr& remote);
  size_t payload_limit(const SocketAddr& remote) const;
  void shutdown();

  Strand strand;
  SecretKey key;
  std::shared_ptr<tls::Credentials> credentials;
  std::vector<std::string> alpns;
  RelayMode relay_mode;
  bool relay_transports = false;
  DatagramSize datagram_size = DatagramSize::Standard;
  std::vector<std::unique_ptr<UdpSocket>> sockets;
  std::unordered_map<std::string, std::shared_ptr<ConnImpl>> by_cid;
  std::set<std::shared_ptr<ConnImpl>> conns;
  std::vector<std::weak_ptr<ConnImpl>> dirty;
  std::set<UdpSocket*> waiting_writable;
  std::vector<uint8_t> txbuf;
  bool closed = false;

  using AcceptChannel =
      asio::experimental::concurrent_channel<void(asio::error_code, std::shared_ptr<ConnImpl>)>;
  AcceptChannel accept_channel;

  Watchable<EndpointAddr> own_addr;
  // The gateway port mapping advertised in own_addr (changed under own_addr's lock), and whether
  // own_addr lacked that address before, so withdrawing it never drops a local address.
  std::optional<SocketAddr> mapped_addr;
  bool mapped_addr_added = false;
  Watchable<std::optional<NetReport>> report;
  Watchable<bool> online;
  std::shared_ptr<RelayTransport> relays;  // set when relays are in use
};

}  // namespace p2p::detail
