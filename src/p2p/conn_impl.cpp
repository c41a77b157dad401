// Drives one ngtcp2 connection on the endpoint's strand: packets in, packets out (GSO batches),
// timers, the handshake with its peer check, closing and the stream callbacks.
#include "p2p/conn_impl.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <ngtcp2/ngtcp2_crypto_gnutls.h>

#include "p2p/relay_client.h"
#include "util/encoding.h"
#include "util/guarded_call.h"

namespace p2p::detail {
namespace {

constexpr size_t kMaxBatchBytes = 65000;
constexpr size_t kMaxBatchPackets = 64;
constexpr uint64_t kIdleTimeout = 30ull * NGTCP2_SECONDS;
// Keep-alive well below the idle time-out: transfers have quiet phases of up to half an hour
// (waiting for approval) during which only these pings keep the connection.
constexpr uint64_t kKeepAlive = 5ull * NGTCP2_SECONDS;
constexpr uint64_t kHandshakeTimeout = 10ull * NGTCP2_SECONDS;
// Datagrams of a connection not yet admitted that are kept (a dialler's handshake sends a few);
// later ones are dropped, and the dialler sends them again.
constexpr size_t kMaxHeldDatagrams = 16;

// The path watch. While nothing is acknowledged, ngtcp2 doubles its probe timeout each time it
// passes: after a 20 s cut the next probe came up to 13 s after the link was back. Probes go out
// at least this often instead.
constexpr uint64_t kProbeInterval = 1ull * NGTCP2_SECONDS;
constexpr uint64_t kProbeReach = 20ull * NGTCP2_SECONDS;
constexpr auto kWatchInterval = std::chrono::milliseconds(250);
// The smallest datagram payload QUIC allows, which every path must carry.
constexpr size_t kMinPayload = NGTCP2_MAX_UDP_PAYLOAD_SIZE;
// Two probe timeouts in a row without an acknowledgement while large datagrams are in use: the
// cap comes down to the smallest size at once, with a probe. A cut link looks the same; it only
// counts as a black hole when the small probes are answered within this time.
constexpr uint64_t kBlackHoleAnswer = 2ull * NGTCP2_SECONDS;
// A capped path tries large datagrams again after this, doubled after each black hole found
// again, up to ten minutes; large datagrams that are answered for this long stay.
constexpr uint64_t kFirstRaise = 30ull * NGTCP2_SECONDS;
constexpr uint64_t kLastRaise = 600ull * NGTCP2_SECONDS;
constexpr uint64_t kRaiseProven = 5ull * NGTCP2_SECONDS;
// Nothing acknowledged and nothing heard for this long: the watchers are told.
constexpr uint64_t kWaitingAfter = 5ull * NGTCP2_SECONDS;

std::atomic<uint64_t> next_stable_id{1};

void fill_random(uint8_t* out, size_t len) {
  while (len > 0) {
    ssize_t n = getrandom(out, len, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    out += n;
    len -= size_t(n);
  }
}

// ngtcp2 is C: a callback that throws fails the connection with the library's callback error
// instead of unwinding through it.
template <auto Callback>
struct Guarded;
template <typename... Args, int (*Callback)(Args...)>
struct Guarded<Callback> {
  static int call(Args... args) noexcept {
    return util::call_guarded(
        int(NGTCP2_ERR_CALLBACK_FAILURE), [&] { return Callback(args...); },
        [](std::string_view) {});
  }
};
template <auto Callback>
constexpr auto guarded = &Guarded<Callback>::call;

ConnImpl* self(void* user_data) {
  return static_cast<ConnImpl*>(user_data);
}

// The secret of this process's stateless reset tokens: an endpoint that has forgotten a
// connection (its peer went quiet past the idle timeout) still answers that peer's next packet
// with the reset its token promised, so the peer ends at once.
const std::array<uint8_t, 32>& reset_secret() {
  static const std::array<uint8_t, 32> secret = [] {
    std::array<uint8_t, 32> s;
    fill_random(s.data(), s.size());
    return s;
  }();
  return secret;
}

void reset_token(uint8_t* token, const ngtcp2_cid& cid) {
  if (ngtcp2_crypto_generate_stateless_reset_token(token, reset_secret().data(),
                                                   reset_secret().size(), &cid) != 0)
    fill_random(token, NGTCP2_STATELESS_RESET_TOKENLEN);
}

ngtcp2_conn* get_conn(ngtcp2_crypto_conn_ref* ref) {
  return static_cast<ConnImpl*>(ref->user_data)->conn;
}

void rand_cb(uint8_t* dest, size_t len, const ngtcp2_rand_ctx*) noexcept {
  fill_random(dest, len);
}

int get_new_connection_id_cb(ngtcp2_conn*, ngtcp2_cid* cid, uint8_t* token, size_t cidlen,
                             void* user_data) {
  auto* c = self(user_data);
  fill_random(cid->data, cidlen);
  cid->datalen = cidlen;
  reset_token(token, *cid);
  std::string key(reinterpret_cast<char*>(cid->data), cidlen);
  c->cids.push_back(key);
  c->ep->register_cid(key, c->shared_from_this());
  return 0;
}

int remove_connection_id_cb(ngtcp2_conn*, const ngtcp2_cid* cid, void* user_data) {
  auto* c = self(user_data);
  std::string key(reinterpret_cast<const char*>(cid->data), cid->datalen);
  std::erase(c->cids, key);
  c->ep->unregister_cid(key);
  return 0;
}

int handshake_completed_cb(ngtcp2_conn*, void* user_data) {
  auto* c = self(user_data);
  std::string selected = c->tls.selected_alpn();
  if (c->side == Side::Client) {
    if (selected != c->alpn) {
      c->failure = "peer did not agree on ALPN " + util::quoted(c->alpn);
      return NGTCP2_ERR_CALLBACK_FAILURE;
    }
    return 0;
  }
  if (selected.empty() ||
      std::find(c->ep->alpns.begin(), c->ep->alpns.end(), selected) == c->ep->alpns.end()) {
    c->failure = "no common ALPN with the dialling peer";
    return NGTCP2_ERR_CALLBACK_FAILURE;
  }
  if (!c->check.remote) {
    c->failure = "dialling peer presented no key";
    return NGTCP2_ERR_CALLBACK_FAILURE;
  }
  c->alpn = selected;
  c->state = ConnImpl::State::Open;
  c->handshake_done = true;
  ngtcp2_conn_set_keep_alive_timeout(c->conn, kKeepAlive);
  c->publish_paths();
  c->start_watch();
  c->state_signal.notify();
  return 0;
}

// TLS 1.3 lets the client finish before the server has checked the client's key, so the client
// only counts the connection as established once the server confirmed the handshake.
int handshake_confirmed_cb(ngtcp2_conn*, void* user_data) {
  auto* c = self(user_data);
  if (c->side != Side::Client) return 0;
  c->state = ConnImpl::State::Open;
  ngtcp2_conn_set_keep_alive_timeout(c->conn, kKeepAlive);
  c->publish_paths();
  c->start_watch();
  c->state_signal.notify();
  if (c->dial_waker) c->dial_waker->cancel();
  return 0;
}

StreamState* stream_of(ConnImpl* c, int64_t id, void* stream_user_data) {
  if (stream_user_data) return static_cast<StreamState*>(stream_user_data);
  auto it = c->streams.find(id);
  return it == c->streams.end() ? nullptr : it->second.get();
}

int stream_open_cb(ngtcp2_conn*, int64_t stream_id, void* user_data) {
  auto* c = self(user_data);
  if (!ngtcp2_is_bidi_stream(stream_id)) return 0;
  auto s = c->new_stream(stream_id);
  c->incoming.push_back(s);
  c->streams_signal.notify();
  return 0;
}

int recv_stream_data_cb(ngtcp2_conn* conn, uint32_t flags, int64_t stream_id, uint64_t,
                        const uint8_t* data, size_t len, void* user_data, void* sud) {
  auto* c = self(user_data);
  auto* s = stream_of(c, stream_id, sud);
  if (!s || s->read_stopped) {
    // Nobody will read these bytes: give the credit back at once.
    ngtcp2_conn_extend_max_stream_offset(conn, stream_id, len);
    ngtcp2_conn_extend_max_offset(conn, len);
    return 0;
  }
  if (len > 0) s->buffer_received(data, len);
  if (flags & NGTCP2_STREAM_DATA_FLAG_FIN) s->fin_received = true;
  s->recv_signal.notify();
  return 0;
}

int acked_stream_data_offset_cb(ngtcp2_conn*, int64_t stream_id, uint64_t, uint64_t datalen,
                                void* user_data, void* sud) {
  auto* c = self(user_data);
  auto* s = stream_of(c, stream_id, sud);
  if (!s) return 0;
  // ngtcp2 reports acknowledged ranges in stream order.
  s->buffered.fetch_sub(std::min<uint64_t>(datalen, s->buffered.load()));
  while (datalen > 0 && !s->chunks.empty()) {
    size_t left = s->chunks.front().size() - s->front_acked;
    if (datalen >= left) {
      datalen -= left;
      s->recycle(std::move(s->chunks.front()));
      s->chunks.pop_front();
      s->front_acked = 0;
      if (s->cursor_chunk > 0) --s->cursor_chunk;
    } else {
      s->front_acked += size_t(datalen);
      datalen = 0;
    }
  }
  s->send_signal.notify();
  return 0;
}

int stream_close_cb(ngtcp2_conn* conn, uint32_t flags, int64_t stream_id, uint64_t app_error_code,
                    void* user_data, void* sud) {
  auto* c = self(user_data);
  c->closed_stream_losses += ngtcp2_conn_get_stream_loss_count(conn, stream_id);
  auto* s = stream_of(c, stream_id, sud);
  if (!s) return 0;
  if (!s->fin_received && !s->reset_by_peer &&
      (flags & NGTCP2_STREAM_CLOSE_FLAG_APP_ERROR_CODE_SET))
    s->reset_by_peer = app_error_code;
  c->stream_gone(*s);
  return 0;
}

int stream_reset_cb(ngtcp2_conn*, int64_t stream_id, uint64_t, uint64_t app_error_code,
                    void* user_data, void* sud) {
  auto* c = self(user_data);
  if (auto* s = stream_of(c, stream_id, sud)) {
    s->reset_by_peer = app_error_code;
    s->recv_signal.notify();
  }
  return 0;
}

int extend_max_stream_data_cb(ngtcp2_conn*, int64_t stream_id, uint64_t, void* user_data,
                              void* sud) {
  auto* c = self(user_data);
  if (auto* s = stream_of(c, stream_id, sud)) s->write_blocked = false;
  return 0;
}

int extend_max_local_streams_bidi_cb(ngtcp2_conn*, uint64_t, void* user_data) {
  self(user_data)->streams_signal.notify();
  return 0;
}

ngtcp2_callbacks make_callbacks(Side side) {
  ngtcp2_callbacks cb{};
  if (side == Side::Client) {
    cb.client_initial = ngtcp2_crypto_client_initial_cb;
    cb.recv_retry = ngtcp2_crypto_recv_retry_cb;
  } else {
    cb.recv_client_initial = ngtcp2_crypto_recv_client_initial_cb;
  }
  cb.recv_crypto_data = ngtcp2_crypto_recv_crypto_data_cb;
  cb.encrypt = ngtcp2_crypto_encrypt_cb;
  cb.decrypt = ngtcp2_crypto_decrypt_cb;
  cb.hp_mask = ngtcp2_crypto_hp_mask_cb;
  cb.update_key = ngtcp2_crypto_update_key_cb;
  cb.delete_crypto_aead_ctx = ngtcp2_crypto_delete_crypto_aead_ctx_cb;
  cb.delete_crypto_cipher_ctx = ngtcp2_crypto_delete_crypto_cipher_ctx_cb;
  cb.get_path_challenge_data = ngtcp2_crypto_get_path_challenge_data_cb;
  cb.version_negotiation = ngtcp2_crypto_version_negotiation_cb;
  cb.rand = rand_cb;
  cb.get_new_connection_id = guarded<get_new_connection_id_cb>;
  cb.remove_connection_id = guarded<remove_connection_id_cb>;
  cb.handshake_completed = guarded<handshake_completed_cb>;
  cb.handshake_confirmed = guarded<handshake_confirmed_cb>;
  cb.stream_open = guarded<stream_open_cb>;
  cb.recv_stream_data = guarded<recv_stream_data_cb>;
  cb.acked_stream_data_offset = guarded<acked_stream_data_offset_cb>;
  cb.stream_close = guarded<stream_close_cb>;
  cb.stream_reset = guarded<stream_reset_cb>;
  cb.extend_max_stream_data = guarded<extend_max_stream_data_cb>;
  cb.extend_max_local_streams_bidi = guarded<extend_max_local_streams_bidi_cb>;
  return cb;
}

ngtcp2_addr to_ngaddr(const SocketAddr& a) {
  return ngtcp2_addr{const_cast<sockaddr*>(a.data()), ngtcp2_socklen(a.size())};
}

SocketAddr from_ngaddr(const ngtcp2_addr& a) {
  SocketAddr out;
  std::memcpy(out.data(), a.addr, a.addrlen);
  return out;
}

}  // namespace

void send_stateless_reset(UdpSocket& socket, const UdpSocket::Datagram& d, const uint8_t* dcid,
                          size_t dcidlen) {
  // A reset is shorter than what it answers, so two endpoints never answer each other for ever,
  // and at least as long as a short packet, so it cannot be told from one. A burst of strays
  // gets a few answers a second, no more.
  constexpr size_t kMinReset = 41;
  // Per endpoint thread: each endpoint's loop runs on a thread of its own.
  thread_local uint64_t window_start = 0, in_window = 0;
  if (d.len <= kMinReset || dcidlen != kCidLen) return;
  const uint64_t now = now_ts();
  if (now - window_start >= NGTCP2_SECONDS) {
    window_start = now;
    in_window = 0;
  }
  if (++in_window > 16) return;
  ngtcp2_cid cid;
  ngtcp2_cid_init(&cid, dcid, dcidlen);
  uint8_t token[NGTCP2_STATELESS_RESET_TOKENLEN];
  reset_token(token, cid);
  std::array<uint8_t, 64> rand_bytes;
  const size_t len = std::min(d.len - 1, size_t(kMinReset));
  fill_random(rand_bytes.data(), rand_bytes.size());
  std::array<uint8_t, 64> packet;
  ngtcp2_ssize n = ngtcp2_pkt_write_stateless_reset(packet.data(), len, token, rand_bytes.data(),
                                                    len - NGTCP2_STATELESS_RESET_TOKENLEN);
  if (n > 0) socket.send(d.from, packet.data(), size_t(n), size_t(n));
}

bool take_stateless_reset(EndpointImpl& ep, const UdpSocket::Datagram& d) {
  if (d.len < NGTCP2_STATELESS_RESET_TOKENLEN + 5) return false;
  const uint8_t* token = d.data + d.len - NGTCP2_STATELESS_RESET_TOKENLEN;
  for (const auto& c : ep.conns) {
    if (c->ended() || !c->conn) continue;
    std::vector<ngtcp2_cid_token> dcids(ngtcp2_conn_get_num_active_dcid(c->conn));
    const size_t n = dcids.empty() ? 0 : ngtcp2_conn_get_active_dcid(c->conn, dcids.data());
    for (size_t i = 0; i < n; ++i) {
      if (!dcids[i].token_present ||
          std::memcmp(dcids[i].token, token, NGTCP2_STATELESS_RESET_TOKENLEN) != 0)
        continue;
      c->peer_reset = true;
      c->handle_error(NGTCP2_ERR_DRAINING);
      return true;
    }
  }
  return false;
}

asio::awaitable<bool> Signal::wait() {
  co_await timer.async_wait(rt::use_tuple);
  auto cs = co_await asio::this_coro::cancellation_state;
  co_return cs.cancelled() == asio::cancellation_type::none;
}

ConnImpl::ConnImpl(std::shared_ptr<EndpointImpl> endpoint, Side s, UdpSocket* sock)
    : ep(std::move(endpoint)),
      strand(ep->strand),
      side(s),
      stable_id(next_stable_id.fetch_add(1)),
      socket(sock),
      timer(strand),
      state_signal(strand),
      streams_signal(strand) {
  check.conn_ref.get_conn = get_conn;
  check.conn_ref.user_data = this;
}

ConnImpl::~ConnImpl() {
  if (conn) ngtcp2_conn_del(conn);
}

namespace {

// Random loss on a long path is no sign of congestion: CUBIC halves its window at each loss and
// crawls at the loss bound (a quarter of a MiB/s at 100 ms and 0.5 % loss), BBR keeps the rate it
// measures. BBR v2 reads more than 2 % loss in a round as a full queue and, at 300 ms and 2 %,
// shrank its window to a few packets for good; BBR (v1) kept 3.3 MiB/s there. Loopback has
// neither loss nor a queue, and there CUBIC without pacing is faster. A connection that starts
// on a relay route takes BBR too: the controller is chosen once, at the start, and such a
// connection moves to a direct path over the internet as soon as one answers, where CUBIC would
// crawl. On the relay route itself, a lossless TCP connection, BBR (unpaced there, see the pacing
// condition in the send loop) stayed within the spread of CUBIC's rounds on loopback (its medians
// 10-20 % lower with 256 KiB relay bursts, higher or lower by the file's size with 64 KiB ones);
// any cost there is small against a direct path that would crawl.
ngtcp2_cc_algo congestion_control_for(const SocketAddr& remote) {
  if (remote.address().is_loopback()) return NGTCP2_CC_ALGO_CUBIC;
  return NGTCP2_CC_ALGO_BBR;
}

void base_settings(ngtcp2_settings& settings, ngtcp2_transport_params& params,
                   const SocketAddr& remote, size_t payload, bool path_mtu) {
  ngtcp2_settings_default(&settings);
  settings.initial_ts = now_ts();
  settings.cc_algo = congestion_control_for(remote);
  settings.max_tx_udp_payload_size = payload;
  settings.no_tx_udp_payload_size_shaping = path_mtu ? 1 : 0;
  settings.no_pmtud = path_mtu ? 1 : 0;
  settings.max_window = 64ull << 20;
  settings.max_stream_window = 32ull << 20;
  settings.handshake_timeout = kHandshakeTimeout;
  ngtcp2_transport_params_default(&params);
  params.initial_max_stream_data_bidi_local = 8ull << 20;
  params.initial_max_stream_data_bidi_remote = 8ull << 20;
  params.initial_max_data = 24ull << 20;
  params.initial_max_streams_bidi = 128;
  params.initial_max_streams_uni = 0;
  params.max_idle_timeout = kIdleTimeout;
  params.active_connection_id_limit = 7;
  // Only the path watch's one-byte datagrams (send_path_datagram); they are read and dropped.
  params.max_datagram_frame_size = 16;
}

}  // namespace

util::Result<void> ConnImpl::init_client(const EndpointId& expected, const SocketAddr& remote,
                                         const std::string& offered_alpn) {
  alpn = offered_alpn;
  check.expected = expected;
  ngtcp2_cid dcid, scid;
  dcid.datalen = 18;
  fill_random(dcid.data, dcid.datalen);
  scid.datalen = kCidLen;
  fill_random(scid.data, scid.datalen);
  ngtcp2_settings settings;
  ngtcp2_transport_params params;
  size_t payload = ep->payload_limit(remote);
  base_settings(settings, params, remote, payload, payload != kStandardPayload);
  path_local = quic_local_addr(remote, socket->local());
  path_remote = remote;
  ngtcp2_path path{to_ngaddr(path_local), to_ngaddr(path_remote), nullptr};
  auto callbacks = make_callbacks(Side::Client);
  int rv = ngtcp2_conn_client_new(&conn, &dcid, &scid, &path, NGTCP2_PROTO_VER_V1, &callbacks,
                                  &settings, &params, nullptr, this);
  if (rv != 0) return util::fail(std::string("create QUIC connection: ") + ngtcp2_strerror(rv));
  KZ_TRY(tls, tls::Session::client(*ep->credentials, alpn, &check));
  ngtcp2_conn_set_tls_native_handle(conn, tls.get());
  std::string key(reinterpret_cast<char*>(scid.data), scid.datalen);
  cids.push_back(key);
  ep->register_cid(key, shared_from_this());
  return {};
}

util::Result<void> ConnImpl::init_server(const ngtcp2_pkt_hd& hd, const SocketAddr& remote) {
  ngtcp2_cid scid;
  scid.datalen = kCidLen;
  fill_random(scid.data, scid.datalen);
  ngtcp2_settings settings;
  ngtcp2_transport_params params;
  size_t payload = ep->payload_limit(remote);
  base_settings(settings, params, remote, payload, payload != kStandardPayload);
  params.original_dcid = hd.dcid;
  params.stateless_reset_token_present = 1;
  reset_token(params.stateless_reset_token, scid);
  path_local = quic_local_addr(remote, socket->local());
  path_remote = remote;
  ngtcp2_path path{to_ngaddr(path_local), to_ngaddr(path_remote), nullptr};
  auto callbacks = make_callbacks(Side::Server);
  int rv = ngtcp2_conn_server_new(&conn, &hd.scid, &scid, &path, hd.version, &callbacks, &settings,
                                  &params, nullptr, this);
  if (rv != 0) return util::fail(std::string("create QUIC connection: ") + ngtcp2_strerror(rv));
  admitted = false;
  KZ_TRY(tls, tls::Session::server(*ep->credentials, ep->alpns, &check));
  ngtcp2_conn_set_tls_native_handle(conn, tls.get());
  for (const ngtcp2_cid* id : {static_cast<const ngtcp2_cid*>(&scid), &hd.dcid}) {
    std::string key(reinterpret_cast<const char*>(id->data), id->datalen);
    cids.push_back(key);
    ep->register_cid(key, shared_from_this());
  }
  return {};
}

void ConnImpl::on_datagram(const UdpSocket::Datagram& d) {
  if (state == State::Closing) {
    resend_close();
    return;
  }
  if (state == State::Draining || state == State::Gone) return;
  if (!admitted && udp_rx_datagrams > 0) {
    if (held.size() < kMaxHeldDatagrams)
      held.emplace_back(std::vector(d.data, d.data + d.len), d.from);
    return;
  }
  SocketAddr local = quic_local_addr(d.from, socket->local());
  ngtcp2_path path{to_ngaddr(local), to_ngaddr(d.from), nullptr};
  ngtcp2_pkt_info pi{};
  udp_rx_bytes += d.len;
  ++udp_rx_datagrams;
  const auto rx_at = std::chrono::steady_clock::now();
  const bool after_silence = rx_at - last_rx_at >= std::chrono::nanoseconds(kProbeInterval);
  last_rx_at = rx_at;
  int rv = ngtcp2_conn_read_pkt(conn, &path, &pi, d.data, d.len, now_ts());
  if (rv != 0) {
    handle_error(rv);
    return;
  }
  if (state == State::Open) check_path();
  // The path may be back after a cut: what is still unacknowledged is probed now, not when the
  // backed-off timeout comes.
  if (after_silence && state == State::Open && probed_at != 0) watch_path(true);
}

bool ConnImpl::send_packets(const SocketAddr& to, const uint8_t* data, size_t len, size_t segment) {
  // Packets up to the size the path was found to carry may travel in fragments where the route
  // no longer carries them whole; a larger one is a path MTU probe, which must not.
  const uint64_t fragmented_before = socket->fragmented_datagrams();
  int rc = socket->send(to, data, len, segment, ngtcp2_conn_get_path_max_tx_udp_payload_size(conn));
  if (uint64_t more = socket->fragmented_datagrams() - fragmented_before; more > 0) {
    if (fragmented_datagrams == 0) fragment_mtu = UdpSocket::route_mtu(to).value_or(0);
    fragmented_datagrams += more;
  }
  if (rc == EAGAIN || rc == EWOULDBLOCK || rc == ENOBUFS) {
    pending_tx.assign(data, data + len);
    pending_segment = segment;
    pending_to = to;
    tx_blocked = true;
    ep->wait_writable(socket);
    return false;
  }
  // Other send errors (unreachable network and the like) are losses for QUIC to recover from.
  udp_tx_bytes += len;
  udp_tx_datagrams += (len + segment - 1) / segment;
  return true;
}

void ConnImpl::schedule_write() {
  if (write_scheduled) return;
  write_scheduled = true;
  asio::post(strand, [self = shared_from_this()] {
    self->write_scheduled = false;
    self->write();
  });
}

void ConnImpl::write() {
  if (state != State::Handshaking && state != State::Open) return;
  if (tx_blocked) return;
  uint64_t ts = now_ts();
  // ngtcp2 writes no packet larger than its buffer: that is how the cap holds.
  size_t max_payload = std::min(ngtcp2_conn_get_path_max_tx_udp_payload_size(conn), payload_cap);
  // Room for the largest packet (a path MTU probe is larger than the path's current limit).
  size_t dest_len =
      std::min(std::max(max_payload, ngtcp2_conn_get_max_tx_udp_payload_size(conn)), payload_cap);
  size_t quantum = std::max(ngtcp2_conn_get_send_quantum(conn), max_payload);
  size_t batch_limit = std::max(max_payload, std::min(kMaxBatchBytes, quantum));
  auto& buf = ep->txbuf;
  if (buf.size() < batch_limit + dest_len) buf.resize(batch_limit + dest_len);

  // Streams are served round-robin, one packet at a time.
  std::vector<std::shared_ptr<StreamState>> ready;
  for (auto& [id, s] : streams) {
    s->write_blocked = false;  // connection credit may have grown; ngtcp2 tells us again if not
    if (s->wants_send()) ready.push_back(s);
  }
  // At the flight cap no stream data leaves; acknowledgements and control frames still do.
  const bool paced = !path_remote.address().is_loopback() && !is_relay_route(path_remote);
  if (paced && !ready.empty()) {
    ngtcp2_conn_stat now_stat;
    ngtcp2_conn_get_conn_stat(conn, &now_stat);
    if (now_stat.bytes_in_flight >=
        flight_cap_for(now_stat.delivery_rate_sec, now_stat.min_rtt, max_payload))
      ready.clear();
  }
  size_t next = 0;
  size_t written = 0, batch_len = 0, segment = 0, npackets = 0;
  bool quantum_full = false;
  ngtcp2_path_storage ps;
  ngtcp2_path_storage_zero(&ps);
  SocketAddr batch_to;

  auto flush = [&]() -> bool {
    if (batch_len == 0) return true;
    bool ok = send_packets(batch_to, buf.data(), batch_len, segment);
    batch_len = 0;
    npackets = 0;
    return ok;
  };

  for (;;) {
    StreamState* s = nullptr;
    while (!ready.empty()) {
      next %= ready.size();
      if (ready[next]->wants_send()) {
        s = ready[next].get();
        break;
      }
      ready.erase(ready.begin() + ptrdiff_t(next));
    }
    ngtcp2_vec vec[16];
    size_t nvec = 0;
    uint32_t flags = NGTCP2_WRITE_STREAM_FLAG_NONE;
    int64_t stream_id = -1;
    bool all_in_vec = true;
    if (s) {
      stream_id = s->id;
      flags |= NGTCP2_WRITE_STREAM_FLAG_MORE;
      size_t ci = s->cursor_chunk, off = s->cursor_off;
      uint64_t left = s->unsent;
      while (left > 0 && nvec < 16 && ci < s->chunks.size()) {
        auto& ch = s->chunks[ci];
        size_t n = ch.size() - off;
        vec[nvec++] = {ch.data() + off, n};
        left -= n;
        ++ci;
        off = 0;
      }
      all_in_vec = left == 0;
      if (s->fin_queued && all_in_vec) flags |= NGTCP2_WRITE_STREAM_FLAG_FIN;
    }
    ngtcp2_ssize datalen = -1;
    ngtcp2_pkt_info pi{};
    ngtcp2_ssize n = ngtcp2_conn_writev_stream(conn, &ps.path, &pi, buf.data() + batch_len,
                                               dest_len, &datalen, flags, stream_id, vec, nvec, ts);
    if (datalen > 0 && s) {
      ++stream_frames;
      uint64_t adv = uint64_t(datalen);
      s->unsent -= adv;
      while (adv > 0) {
        size_t in_chunk = s->chunks[s->cursor_chunk].size() - s->cursor_off;
        if (adv >= in_chunk) {
          adv -= in_chunk;
          ++s->cursor_chunk;
          s->cursor_off = 0;
        } else {
          s->cursor_off += size_t(adv);
          adv = 0;
        }
      }
    }
    if (datalen >= 0 && s && (flags & NGTCP2_WRITE_STREAM_FLAG_FIN) && s->unsent == 0)
      s->fin_sent = true;
    if (n < 0) {
      if (n == NGTCP2_ERR_WRITE_MORE) {
        ++next;
        continue;
      }
      if (n == NGTCP2_ERR_STREAM_DATA_BLOCKED && s) {
        s->write_blocked = true;
        continue;
      }
      if (n == NGTCP2_ERR_STREAM_SHUT_WR && s) {
        s->send_shut = true;
        s->send_signal.notify();
        continue;
      }
      flush();
      handle_error(int(n));
      return;
    }
    if (s && datalen >= 0) ++next;
    if (n == 0) break;
    SocketAddr to = from_ngaddr(ps.path.remote);
    if (batch_len > 0 && (size_t(n) > segment || !(to == batch_to))) {
      // This packet cannot join the batch (larger than its segments, or for another address):
      // send the batch and start a new one with the packet.
      bool ok = send_packets(batch_to, buf.data(), batch_len, segment);
      std::memmove(buf.data(), buf.data() + batch_len, size_t(n));
      batch_len = 0;
      npackets = 0;
      if (!ok) return;
    }
    if (batch_len == 0) {
      segment = size_t(n);
      batch_to = to;
    }
    batch_len += size_t(n);
    ++npackets;
    written += size_t(n);
    bool short_packet = size_t(n) < segment;
    if (short_packet || npackets >= kMaxBatchPackets || batch_len + max_payload > batch_limit) {
      if (!flush()) return;
    }
    if (written >= quantum) {
      quantum_full = true;
      break;
    }
  }
  if (!flush()) return;
  ngtcp2_conn_stat cstat;
  ngtcp2_conn_get_conn_stat(conn, &cstat);
  // Until the first RTT sample, pacing would hold the handshake back by its initial estimate.
  // Loopback paths are not paced at all: there is no network queue to protect, and the timer
  // wake-ups pacing needs cost more than the bursts. Nor are relay paths: their datagrams go into
  // a TCP connection, whose own congestion control paces them.
  if (cstat.first_rtt_sample_ts != UINT64_MAX && paced) ngtcp2_conn_update_pkt_tx_time(conn, ts);
  if (cstat.congestion_recovery_start_ts != last_recovery_ts &&
      cstat.congestion_recovery_start_ts != UINT64_MAX) {
    ++congestion_events;
  }
  last_recovery_ts = cstat.congestion_recovery_start_ts;
  uint64_t limit = send_buffer_limit.load(std::memory_order_relaxed);
  if (cstat.first_rtt_sample_ts != UINT64_MAX) {
    limit = send_buffer_limit_for(limit, cstat.delivery_rate_sec, cstat.smoothed_rtt);
    send_buffer_limit.store(limit, std::memory_order_relaxed);
  }
  for (auto& [id, st] : streams) {
    if (st->buffered < limit) st->send_signal.notify();
  }
  // A full quantum means more may be ready at once; writing again before the timer avoids its
  // wake-up latency.
  if (quantum_full) schedule_write();
  arm_timer();
}

void ConnImpl::set_keep_alive(std::chrono::milliseconds interval) {
  if (!conn || state != State::Open) return;
  const uint64_t ns =
      interval.count() > 0 ? uint64_t(interval.count()) * NGTCP2_MILLISECONDS : kKeepAlive;
  ngtcp2_conn_set_keep_alive_timeout(conn, ns);
  // The next ping may now be due sooner than the timer is set for.
  armed_expiry = 0;
  arm_timer();
}

void ConnImpl::arm_timer() {
  if (state != State::Handshaking && state != State::Open) return;
  uint64_t expiry = ngtcp2_conn_get_expiry(conn);
  // A timer due no later than needed stays as it is: the expiry moves with nearly every write,
  // mostly later, and moving the timer costs a cancelled wait (a strand job) each time. One that
  // fires early re-arms for the current expiry.
  if (expiry == UINT64_MAX || (armed_expiry != 0 && armed_expiry <= expiry)) return;
  armed_expiry = expiry;
  uint64_t now = now_ts();
  auto delay = std::chrono::nanoseconds(expiry > now ? expiry - now : 0);
  timer.expires_after(delay);
  timer.async_wait([weak = weak_from_this()](asio::error_code ec) {
    if (ec) return;
    if (auto c = weak.lock()) {
      c->armed_expiry = 0;
      c->on_timer();
    }
  });
}

void ConnImpl::on_timer() {
  if (state != State::Handshaking && state != State::Open) return;
  if (now_ts() < ngtcp2_conn_get_expiry(conn)) {
    arm_timer();
    return;
  }
  int rv = ngtcp2_conn_handle_expiry(conn, now_ts());
  if (rv != 0) {
    handle_error(rv);
    return;
  }
  write();
}

void ConnImpl::start_watch() {
  if (probed_at != 0 || state != State::Open) return;
  probed_at = now_ts();
  raise_wait = kFirstRaise;
  arm_watch();
}

void ConnImpl::arm_watch() {
  watch_timer.expires_after(kWatchInterval);
  watch_timer.async_wait([weak = weak_from_this()](asio::error_code ec) {
    if (ec) return;
    if (auto c = weak.lock()) c->watch_path();
  });
}

// A probe now, ahead of the probe timeout that ngtcp2 has backed off: its timer is handled as
// if it had come. The other timers handled with it (acknowledgement delay, keep-alive, path MTU
// probes) only come a little early; the idle timer must not come at all, so the timer handled
// stays well before it. Each probe doubles the next timeout, so while nothing is heard they stop
// once the next would lie more than kProbeReach ahead: then a packet from the peer, whenever it
// comes, still lets one go at once (`heard`).
void ConnImpl::fire_probe(const ngtcp2_conn_stat& cstat, uint64_t now, uint64_t silent,
                          bool heard) {
  const uint64_t last_rx = now - std::min(now, silent);
  if (cstat.loss_detection_timer == UINT64_MAX || cstat.loss_detection_timer <= now ||
      cstat.loss_detection_timer + NGTCP2_SECONDS >= last_rx + kIdleTimeout)
    return;
  if (!heard &&
      (cstat.pto_count >= 16 || (ngtcp2_conn_get_pto(conn) << (cstat.pto_count + 1)) > kProbeReach))
    return;
  probed_at = now;
  int rv = ngtcp2_conn_handle_expiry(conn, cstat.loss_detection_timer);
  if (rv != 0) {
    handle_error(rv);
    return;
  }
  write();
}

// While its probes go unanswered, a side whose congestion window is free (the one receiving
// data) sends a tiny DATAGRAM frame every probe interval, which no timeout backs off: after a
// cut the first that arrives lets the other side probe at once. A peer that did not announce
// DATAGRAM frames gets none.
void ConnImpl::send_path_datagram(uint64_t now) {
  if (tx_blocked) return;
  path_datagram_at = now;
  ngtcp2_path_storage ps;
  ngtcp2_path_storage_zero(&ps);
  ngtcp2_pkt_info pi{};
  std::array<uint8_t, 1500> packet;
  uint8_t byte = 0;
  ngtcp2_vec vec{&byte, 1};
  int accepted = 0;
  ngtcp2_ssize n =
      ngtcp2_conn_writev_datagram(conn, &ps.path, &pi, packet.data(),
                                  std::min(packet.size(), std::min(payload_cap, kMinPayload)),
                                  &accepted, NGTCP2_WRITE_DATAGRAM_FLAG_NONE, 0, &vec, 1, now);
  if (n > 0) send_packets(from_ngaddr(ps.path.remote), packet.data(), size_t(n), size_t(n));
}

void ConnImpl::watch_path(bool heard) {
  if (state != State::Open) return;
  const uint64_t now = now_ts();
  ngtcp2_conn_stat cstat;
  ngtcp2_conn_get_conn_stat(conn, &cstat);
  const uint64_t silent = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now() - last_rx_at)
                                       .count());
  const size_t in_use = std::min(ngtcp2_conn_get_path_max_tx_udp_payload_size(conn), payload_cap);
  bool probe = false;
  if (in_use > kMinPayload &&
      (cstat.pto_count >= 2 || (raising_since != 0 && cstat.pto_count >= 1))) {
    // Large datagrams go unanswered. Found again right after large ones were tried: a black
    // hole for sure, and the next try waits longer.
    if (raising_since != 0) {
      ++black_holes;
      raise_wait = std::min(raise_wait * 2, kLastRaise);
    } else {
      lowered_at = now;
    }
    raising_since = 0;
    payload_cap = kMinPayload;
    raise_at = now + raise_wait;
    probe = true;
  } else if (cstat.pto_count == 0 && lowered_at != 0) {
    // Answered at once at the small size: large datagrams vanish on this path.
    if (now - lowered_at <= kBlackHoleAnswer) ++black_holes;
    lowered_at = 0;
  } else if (lowered_at != 0 && now - lowered_at > kBlackHoleAnswer) {
    lowered_at = 0;  // a link that carries nothing at all, not only no large datagrams
  }
  if (payload_cap != SIZE_MAX && raising_since == 0 && now >= raise_at && cstat.pto_count == 0 &&
      silent < NGTCP2_SECONDS) {
    payload_cap = SIZE_MAX;
    raising_since = now;
  } else if (raising_since != 0 && cstat.pto_count == 0 && now - raising_since >= kRaiseProven) {
    raising_since = 0;
    raise_wait = kFirstRaise;
  }
  if (cstat.pto_count >= 1 && (probe || heard || now - probed_at >= kProbeInterval))
    fire_probe(cstat, now, silent, heard);
  if (state == State::Open && cstat.pto_count >= 1 && silent >= kProbeInterval &&
      now - path_datagram_at >= kProbeInterval)
    send_path_datagram(now);

  const bool waiting = cstat.pto_count >= 1 && silent >= kWaitingAfter;
  if (waiting != (waiting_since != 0)) {
    if (waiting) {
      waiting_since = now - silent;
    } else {
      last_wait = now - waiting_since;
      waiting_since = 0;
    }
    paths.set(make_paths(true));
  }
  if (state == State::Open) arm_watch();
}

uint64_t ConnImpl::lost_packets() const {
  uint64_t n = closed_stream_losses;
  for (const auto& [id, s] : streams) n += ngtcp2_conn_get_stream_loss_count(conn, id);
  return n;
}

void ConnImpl::handle_error(int rv) {
  if (ended()) return;
  ngtcp2_connection_close_error ccerr;
  ngtcp2_connection_close_error_default(&ccerr);
  switch (rv) {
    case NGTCP2_ERR_DRAINING: {
      if (peer_reset) {
        enter_ended({CloseError::Kind::TransportError, 0,
                     "the peer no longer knows this connection (stateless reset); it gave up "
                     "waiting"},
                    true);
        return;
      }
      ngtcp2_connection_close_error peer;
      ngtcp2_conn_get_connection_close_error(conn, &peer);
      CloseError e;
      e.code = peer.error_code;
      e.reason.assign(reinterpret_cast<const char*>(peer.reason), peer.reasonlen);
      e.kind = peer.type == NGTCP2_CONNECTION_CLOSE_ERROR_CODE_TYPE_APPLICATION
                   ? CloseError::Kind::ApplicationClosed
                   : CloseError::Kind::ConnectionClosed;
      if (e.kind == CloseError::Kind::ConnectionClosed &&
          (e.code & 0xff00) == NGTCP2_CRYPTO_ERROR && e.reason.empty()) {
        e.reason = "TLS alert " + tls::alert_name(uint8_t(e.code & 0xff));
      }
      enter_ended(std::move(e), true);
      return;
    }
    case NGTCP2_ERR_DROP_CONN:
      enter_ended({CloseError::Kind::TransportError, 0, "connection dropped"}, false);
      return;
    case NGTCP2_ERR_IDLE_CLOSE: {
      // QUIC may close silently here, but a peer that was only paused (a stopped process, a
      // machine waking from sleep) then learns of it minutes later. The close waits in its
      // socket and ends its side as soon as it runs again.
      static constexpr std::string_view kIdleReason =
          "nothing heard for 30 s; the connection timed out";
      ngtcp2_connection_close_error_set_transport_error(
          &ccerr, NGTCP2_NO_ERROR, reinterpret_cast<const uint8_t*>(kIdleReason.data()),
          kIdleReason.size());
      close_with_transport_error(ccerr, {CloseError::Kind::TimedOut, 0, ""});
      return;
    }
    case NGTCP2_ERR_HANDSHAKE_TIMEOUT:
      enter_ended({CloseError::Kind::TimedOut, 0, "handshake timed out"}, false);
      return;
    case NGTCP2_ERR_CRYPTO: {
      uint8_t alert = ngtcp2_conn_get_tls_alert(conn);
      ngtcp2_connection_close_error_set_transport_error_tls_alert(&ccerr, alert, nullptr, 0);
      std::string why =
          !check.failure.empty() ? check.failure : "TLS alert " + tls::alert_name(alert);
      close_with_transport_error(ccerr, {CloseError::Kind::HandshakeFailed, 0, why});
      return;
    }
    default: {
      ngtcp2_connection_close_error_set_transport_error_liberr(&ccerr, rv, nullptr, 0);
      if (!failure.empty()) {
        close_with_transport_error(ccerr, {CloseError::Kind::HandshakeFailed, 0, failure});
      } else {
        close_with_transport_error(ccerr,
                                   {CloseError::Kind::TransportError, 0, ngtcp2_strerror(rv)});
      }
      return;
    }
  }
}

void ConnImpl::close_with_transport_error(ngtcp2_connection_close_error& ccerr, CloseError error) {
  ngtcp2_path_storage ps;
  ngtcp2_path_storage_zero(&ps);
  ngtcp2_pkt_info pi{};
  std::vector<uint8_t> packet(2048);
  ngtcp2_ssize n = ngtcp2_conn_write_connection_close(conn, &ps.path, &pi, packet.data(),
                                                      packet.size(), &ccerr, now_ts());
  if (n > 0) {
    packet.resize(size_t(n));
    close_packet = std::move(packet);
    close_to = from_ngaddr(ps.path.remote);
    socket->send(close_to, close_packet.data(), close_packet.size(), close_packet.size());
  }
  enter_ended(std::move(error), false);
  if (!close_packet.empty()) state = State::Closing;
}

void ConnImpl::close_local(uint64_t code, const std::string& reason) {
  if (ended()) return;
  ngtcp2_connection_close_error ccerr;
  ngtcp2_connection_close_error_default(&ccerr);
  ngtcp2_connection_close_error_set_application_error(
      &ccerr, code, reinterpret_cast<const uint8_t*>(reason.data()), reason.size());
  close_with_transport_error(ccerr, {CloseError::Kind::LocallyClosed, code, reason});
}

void ConnImpl::admit() {
  if (admitted) return;
  admitted = true;
  admission_timer.cancel();
  auto datagrams = std::move(held);
  held.clear();
  for (const auto& [bytes, from] : datagrams) on_datagram({bytes.data(), bytes.size(), from});
  write();
}

void ConnImpl::refuse() {
  admitted = true;
  admission_timer.cancel();
  held.clear();
  if (ended()) return;
  ngtcp2_connection_close_error ccerr;
  ngtcp2_connection_close_error_default(&ccerr);
  ngtcp2_connection_close_error_set_transport_error(&ccerr, NGTCP2_CONNECTION_REFUSED, nullptr, 0);
  close_with_transport_error(ccerr, {CloseError::Kind::LocallyClosed, 0, "refused"});
}

void ConnImpl::resend_close() {
  if (!close_packet.empty())
    socket->send(close_to, close_packet.data(), close_packet.size(), close_packet.size());
}

void ConnImpl::enter_ended(CloseError error, bool draining) {
  set_close_error(std::move(error));
  state = draining ? State::Draining : State::Gone;
  for (auto& [id, s] : streams) {
    s->send_signal.notify();
    s->recv_signal.notify();
  }
  state_signal.notify();
  streams_signal.notify();
  if (dial_waker) dial_waker->cancel();
  paths.close();
  // Stay reachable for three PTOs so late packets meet the close (or are absorbed while draining).
  uint64_t pto = conn ? ngtcp2_conn_get_pto(conn) : NGTCP2_SECONDS;
  timer.expires_after(std::chrono::nanoseconds(3 * pto));
  armed_expiry = 0;
  timer.async_wait([weak = weak_from_this()](asio::error_code ec) {
    if (ec) return;
    if (auto c = weak.lock()) c->forget();
  });
}

void ConnImpl::forget() {
  state = State::Gone;
  timer.cancel();
  watch_timer.cancel();
  ep->remove(this);
}

bool ConnImpl::set_close_error(CloseError error) {
  std::lock_guard lock(close_mutex);
  if (close_error_) return false;
  close_error_ = std::move(error);
  closing_.store(true, std::memory_order_release);
  return true;
}

util::Error ConnImpl::ended_error() const {
  auto e = close_error();
  return util::Error("connection lost: " + (e ? e->to_string() : std::string("closed")))
      .with_kind(util::ErrorKind::Connection);
}

void ConnImpl::check_path() {
  const ngtcp2_path* p = ngtcp2_conn_get_path(conn);
  SocketAddr remote = from_ngaddr(p->remote);
  if (remote == path_remote && path_id != 0) return;
  path_remote = remote;
  path_local = from_ngaddr(p->local);
  publish_paths();
}

void ConnImpl::publish_paths() {
  const ngtcp2_path* p = ngtcp2_conn_get_path(conn);
  path_remote = from_ngaddr(p->remote);
  path_local = from_ngaddr(p->local);
  path_base = PathStats{};
  path_base.sent_packets = udp_tx_datagrams;
  path_base.lost_packets = lost_packets();
  path_base.sent_bytes = udp_tx_bytes;
  path_base.udp_tx_bytes = udp_tx_bytes;
  path_base.udp_rx_bytes = udp_rx_bytes;
  path_base.stream_frames = stream_frames;
  path_base.congestion_events = congestion_events;
  static std::atomic<uint64_t> next_path_id{1};
  path_id = next_path_id.fetch_add(1);
  paths.set(make_paths(true));
}

TransportAddr ConnImpl::remote_transport() const {
  PathList one(1);
  one.front().remote = TransportAddr::ip(path_remote);
  one.front().selected = true;
  if (ep->relays) ep->relays->decorate(*this, one);
  return one.front().remote;
}

PathList ConnImpl::make_paths(bool fresh) const {
  PathList out;
  if (path_id == 0 || !conn) return out;
  PathInfo info;
  info.id = path_id;
  info.kind = PathKind::Direct;
  info.remote = TransportAddr::ip(path_remote);
  info.local = path_local;
  info.selected = true;
  if (fresh) {
    ngtcp2_conn_stat cstat;
    ngtcp2_conn_get_conn_stat(conn, &cstat);
    info.rtt = std::chrono::nanoseconds(cstat.smoothed_rtt);
    info.stats.cwnd = cstat.cwnd;
    if (cstat.delivery_rate_sec > 0)
      info.stats.bandwidth_estimate_bps = cstat.delivery_rate_sec * 8;
  }
  info.stats.sent_packets = udp_tx_datagrams - path_base.sent_packets;
  info.stats.lost_packets = lost_packets() - path_base.lost_packets;
  info.stats.black_holes = black_holes;
  const uint64_t now = now_ts();
  if (waiting_since != 0)
    info.stats.waiting = std::chrono::milliseconds((now - waiting_since) / NGTCP2_MILLISECONDS);
  info.stats.last_wait = std::chrono::milliseconds(last_wait / NGTCP2_MILLISECONDS);
  info.stats.sent_bytes = udp_tx_bytes - path_base.sent_bytes;
  info.stats.udp_tx_bytes = udp_tx_bytes - path_base.udp_tx_bytes;
  info.stats.udp_rx_bytes = udp_rx_bytes - path_base.udp_rx_bytes;
  info.stats.stream_frames = stream_frames - path_base.stream_frames;
  info.stats.congestion_events = congestion_events - path_base.congestion_events;
  info.stats.fragmented_datagrams = fragmented_datagrams;
  info.stats.route_mtu = fragment_mtu;
  out.push_back(std::move(info));
  if (ep->relays) ep->relays->decorate(*this, out);
  return out;
}

ConnectionStats ConnImpl::make_stats() const {
  ConnectionStats s;
  s.udp_tx_bytes = udp_tx_bytes;
  s.udp_rx_bytes = udp_rx_bytes;
  s.udp_tx_datagrams = udp_tx_datagrams;
  s.udp_rx_datagrams = udp_rx_datagrams;
  s.sent_packets = udp_tx_datagrams;
  s.stream_frames = stream_frames;
  s.congestion_events = congestion_events;
  if (conn) {
    ngtcp2_conn_stat cstat;
    ngtcp2_conn_get_conn_stat(conn, &cstat);
    s.smoothed_rtt = std::chrono::nanoseconds(cstat.smoothed_rtt);
    s.min_rtt = std::chrono::nanoseconds(cstat.min_rtt == UINT64_MAX ? 0 : cstat.min_rtt);
    s.cwnd = cstat.cwnd;
    s.bytes_in_flight = cstat.bytes_in_flight;
    s.delivery_rate_bytes_per_sec = cstat.delivery_rate_sec;
    s.max_udp_payload = std::min(ngtcp2_conn_get_path_max_tx_udp_payload_size(conn), payload_cap);
  }
  return s;
}

std::shared_ptr<StreamState> ConnImpl::new_stream(int64_t id) {
  auto s = std::make_shared<StreamState>(strand, id);
  streams[id] = s;
  ngtcp2_conn_set_stream_user_data(conn, id, s.get());
  return s;
}

void ConnImpl::consume(StreamState& s, size_t n) {
  if (n == 0 || ended() || s.closed) return;
  ngtcp2_conn_extend_max_stream_offset(conn, s.id, n);
  ngtcp2_conn_extend_max_offset(conn, n);
  schedule_write();
}

void ConnImpl::stream_gone(StreamState& s) {
  s.closed = true;
  s.send_shut = true;
  s.send_signal.notify();
  s.recv_signal.notify();
  bool remote = ngtcp2_conn_is_server(conn) ? (s.id & 1) == 0 : (s.id & 1) == 1;
  if (remote && ngtcp2_is_bidi_stream(s.id)) ngtcp2_conn_extend_max_streams_bidi(conn, 1);
  streams.erase(s.id);
}

}  // namespace p2p::detail
