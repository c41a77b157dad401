/*
 * Carries QUIC connections over relay servers and moves them to direct UDP paths when hole
 * punching succeeds. Each pair of relay and peer gets an invented IPv4 address, so QUIC sees an
 * ordinary remote: divert() turns datagrams sent there into relay frames, and deliver() hands
 * frames from the relay back as datagrams from that address. One run_client coroutine per relay
 * keeps its link up, while tick_loop drives probes, pings, migration and the published address and
 * report. These coroutines share the maps of Transport without a lock because they run on the
 * endpoint's strand.
 */
#include "p2p/relay_client.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

#include "p2p/conn_impl.h"
#include "p2p/relay_link.h"
#include "p2p/relay_proto.h"

namespace p2p::detail {
namespace {

using namespace std::chrono_literals;
using namespace asio::experimental::awaitable_operators;
using Clock = std::chrono::steady_clock;
using relay::FrameType;

// The period of tick_loop and so the step of the timed work it drives: pings due after 400 ms go
// out on about every second tick, probes due after 1 s on about every fifth.
constexpr auto kTick = 200ms;
constexpr auto kPoll = 20ms;
constexpr auto kConnectTimeout = 10s;
constexpr auto kRetryMin = 1s;
constexpr auto kRetryMax = 10s;
constexpr auto kRelayPingEvery = 5s;
constexpr auto kProbeEvery = 1s;
constexpr int kProbeTries = 5;
// The report waits this long for both address probes before it goes out with what it has.
constexpr auto kReportWait = 3s;
constexpr auto kPunchFor = 15s;
constexpr auto kPingEvery = 400ms;
// Longer than kPunchFor, so the pings of one round have stopped before the next offer starts
// another.
constexpr auto kRepunchAfter = 20s;
// Hops to live of the first punch towards each candidate. Linux conntrack, as most home routers
// use it, takes a packet that reaches a router before its own host has sent to that peer for the
// router itself, and the host's later packet to the peer then leaves from another public port:
// the two mappings never meet. So the first punch only opens this side's mapping (it passes the
// own router and expires one hop behind it), and full pings go out once the peer has said,
// through the relay or with a ping that arrived, that its mapping is open too.
constexpr int kOpenerHops = 2;
// Addresses a peer's pings came from that are kept beside the ones it announced.
constexpr size_t kMaxSeenCandidates = 8;
constexpr auto kMigrateRetry = 3s;
// A direct path counts as dead when nothing arrived for this long while data waits for
// acknowledgement, or for the longer time when the connection is idle (keep-alives come every 5 s).
constexpr auto kStallBusy = 1500ms;
// Spans two keep-alives of 5 s, so one that is lost does not condemn an idle path.
constexpr auto kStallIdle = 12s;
constexpr auto kLookupWait = 3s;
constexpr auto kOnDemandWait = 8s;
constexpr size_t kLinkQueue = 8 << 20;
constexpr uint32_t kRouteBase = 0xF0000000u;  // 240.0.0.0
// Path ids of relay routes count up from 2^40: the first route gets 1099511627777.
constexpr uint64_t kRoutePathIdBase = 1ull << 40;
const SocketAddr kRelayLocal(asio::ip::address_v4(0xF0FFFFFEu), 2);  // 240.255.255.254:2

struct HostPort {
  std::string host;
  uint16_t port = 443;
};

// Splits a relay URL into host and port, ignoring any path. After the scheme, "host:8443/x" gives
// host and 8443, and "host" alone gives the default 443. Port 0, a port above 65535 or an empty
// host yields none.
std::optional<HostPort> host_port(const RelayUrl& url) {
  const std::string& s = url.str();
  auto scheme = s.find("://");
  if (scheme == std::string::npos) return std::nullopt;
  std::string rest = s.substr(scheme + 3);
  rest = rest.substr(0, rest.find('/'));
  HostPort hp;
  // An IPv6 literal has colons of its own, so its brackets mark where the host ends: "[::1]:444"
  // gives ::1 and 444. The search for the last colon below would cut an address without a port in
  // two.
  if (!rest.empty() && rest.front() == '[') {
    auto close = rest.find(']');
    if (close == std::string::npos) return std::nullopt;
    hp.host = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
    if (!rest.empty() && rest.front() == ':')
      rest = rest.substr(1);
    else
      rest.clear();
  } else {
    auto colon = rest.rfind(':');
    hp.host = rest.substr(0, colon);
    rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
  }
  if (!rest.empty()) {
    unsigned long p = std::strtoul(rest.c_str(), nullptr, 10);
    if (p == 0 || p > 65535) return std::nullopt;
    hp.port = uint16_t(p);
  }
  if (hp.host.empty()) return std::nullopt;
  return hp;
}

// The wait's error comes back as a value that is ignored, so a cancelled pause ends early instead
// of throwing.
asio::awaitable<void> pause(std::chrono::steady_clock::duration d) {
  asio::steady_timer t(co_await asio::this_coro::executor, d);
  co_await t.async_wait(rt::use_tuple);
}

bool is_route_addr(const SocketAddr& a) {
  return a.address().is_v4() && (a.address().to_v4().to_uint() & 0xF0000000u) == kRouteBase &&
         a.port() == 1;
}

std::span<const uint8_t> bytes_of(const std::vector<uint8_t>& v) {
  return std::span<const uint8_t>(v.data(), v.size());
}

// One relay server and the state of the link to it. Clients are never removed from clients_, so
// index stays valid for the routes that store it.
struct Client {
  explicit Client(RelayUrl u) : url(std::move(u)) {}
  size_t index = 0;
  RelayUrl url;
  bool on_demand = false;  // added for a peer's relay, not part of the endpoint's own set
  std::shared_ptr<relay::Link> link;
  bool connected = false;
  asio::ip::address relay_ip;
  std::vector<uint16_t> probe_ports;
  // Slot i belongs to probe port i, here and in observed. Two ports are probed so that publish()
  // can compare the addresses each of them saw.
  relay::Txid probe_txid[2];
  std::optional<SocketAddr> observed[2];
  int probe_tries = 0;
  Clock::time_point next_probe, authed_at;
  std::optional<std::chrono::milliseconds> latency;
  Clock::time_point next_ping, ping_sent;
  bool ping_pending = false;
  // An entry without a value is a question still open. A value whose first address has port 0
  // means the relay does not know the peer; an empty list means it knows the peer but gave no
  // usable addresses.
  std::map<EndpointId, std::optional<std::vector<SocketAddr>>> lookups;  // reply: found -> addrs
};

// What an invented address stands for: a peer as reached through one relay, with the traffic
// counted on that way.
struct Route {
  size_t client = 0;
  EndpointId peer;
  uint64_t path_id = 0;
  uint64_t tx_bytes = 0, rx_bytes = 0;
  // Mutable because decorate() is const yet stores the last round-trip time measured on the relay,
  // to show it once the connection has moved to a direct path.
  mutable std::chrono::nanoseconds rtt{0};
};

// Hole-punching state towards one peer. A round is bounded by punch_until, while candidates carry
// over from round to round.
struct Peer {
  std::set<SocketAddr> candidates;
  // Candidates this side's mapping was opened towards in the current round.
  std::set<SocketAddr> opened;
  size_t seen_candidates = 0;
  Clock::time_point punch_until{}, next_ping{};
  // Maps each ping's transaction id to the address it was sent to, so a reply confirms the address
  // that was pinged, wherever the reply came from.
  std::map<relay::Txid, SocketAddr> pings;
  std::optional<SocketAddr> confirmed;
  Clock::time_point offered_at{};
  bool offered = false;
  // The peer's own mapping towards this side is open, so full pings reach its host rather than
  // its router.
  bool peer_open = false;
};

// Receive progress of one connection, keyed by its stable id. rx_changed moves when the datagram
// count does, which makes the time since then the length of the silence.
struct Track {
  uint64_t rx = 0;
  Clock::time_point rx_changed = Clock::now();
  Clock::time_point migrate_at{};
  bool seen = false;
};

class Transport final : public RelayTransport, public std::enable_shared_from_this<Transport> {
 public:
  Transport(const std::shared_ptr<EndpointImpl>& ep, NetReport base, bool punching)
      : ep_(ep),
        strand_(ep->strand),
        base_report_(std::move(base)),
        punching_(punching),
        tick_(ep->strand) {
    // Missing credentials do not fail construction; creds_ stays null and connect_once reports the
    // error at each attempt.
    auto creds = relay::TlsCredentials::client();
    if (creds) creds_ = *creds;
  }

  void begin(std::vector<RelayUrl> relays) {
    for (auto& u : relays) add_client(u, false);
    asio::co_spawn(strand_, tick_loop(), asio::detached);
  }

  // The loops test stopped_ after their waits, so it is set before the timer and the links wake
  // them. Each loop holds the transport through self until it has returned.
  void stop() override {
    stopped_ = true;
    tick_.cancel();
    for (auto& c : clients_) {
      if (c->link) c->link->flush_and_close();
    }
  }

  // True means the address belongs to a relay route, even when the data is dropped because the
  // route is unknown or the relay is down. QUIC then sees a loss and recovers as from any other.
  bool divert(const SocketAddr& to, const uint8_t* data, size_t len, size_t segment) override {
    if (!is_route_addr(to)) return false;
    auto it = routes_.find(to);
    if (it == routes_.end()) return true;
    auto& c = *clients_[it->second.client];
    if (!c.connected) return true;
    // Cuts the batch back into datagrams, one frame each: 3000 bytes with a segment of 1452 go as
    // 1452, 1452 and 96. The segment must not be 0, or the loop would not advance.
    for (size_t off = 0; off < len; off += segment) {
      size_t n = std::min(segment, len - off);
      c.link->send(FrameType::Send, it->second.peer.bytes(), std::span(data + off, n), true);
      it->second.tx_bytes += n;
    }
    return true;
  }

  bool intercept(UdpSocket* sock, const UdpSocket::Datagram& d) override {
    std::span<const uint8_t> in(d.data, d.len);
    if (!relay::looks_like_udp_message(in)) return false;
    auto m = relay::decode_udp(in);
    // Swallowed: it has the look of a relay message, so it is not passed on as a QUIC packet.
    if (!m) return true;
    switch (m->kind) {
      case relay::UdpKind::ProbeReply:
        for (auto& c : clients_) {
          for (int i = 0; i < 2; ++i) {
            if (c->probe_txid[i] == m->txid && !c->observed[i]) {
              c->observed[i] = m->observed;
            }
          }
        }
        break;
      case relay::UdpKind::Ping: {
        relay::UdpMessage reply{relay::UdpKind::PingReply, m->txid, d.from, std::nullopt};
        auto bytes = relay::encode_udp(reply);
        // Answered from the socket the ping arrived on, so the reply leaves through the mapping
        // that the ping came in by.
        sock->send(d.from, bytes.data(), bytes.size(), bytes.size());
        if (m->sender) on_peer_ping(*m->sender, d.from);
        break;
      }
      case relay::UdpKind::PingReply:
        for (auto& [id, p] : peers_) {
          auto it = p.pings.find(m->txid);
          if (it == p.pings.end()) continue;
          // The first candidate to answer wins and stays until watch_connections clears it for a
          // new round or after a silent direct path.
          if (!p.confirmed) p.confirmed = it->second;
          p.pings.erase(it);
        }
        break;
      default:
        break;
    }
    return true;
  }

  // Replaces the invented address of a relayed connection with the relay's URL and the route's own
  // counters. For a connection on a direct path it adds the known relay route as an unselected
  // path, so both show up in the list.
  void decorate(const ConnImpl& c, PathList& paths) const override {
    if (paths.empty()) return;
    auto& sel = paths.front();
    const SocketAddr* remote = sel.remote.ip_addr();
    if (remote && is_route_addr(*remote)) {
      auto it = routes_.find(*remote);
      if (it == routes_.end()) return;
      sel.kind = PathKind::Relay;
      sel.remote = TransportAddr::relay(clients_[it->second.client]->url);
      sel.local = c.socket->local();
      sel.id = it->second.path_id;
      sel.stats.udp_tx_bytes = it->second.tx_bytes;
      sel.stats.udp_rx_bytes = it->second.rx_bytes;
      if (sel.rtt.count() > 0) it->second.rtt = sel.rtt;
      return;
    }
    auto peer = peer_of(c);
    if (!peer) return;
    auto route = route_of_peer(*peer);
    if (!route) return;
    const Route& r = routes_.at(*route);
    PathInfo relay_path;
    relay_path.id = r.path_id;
    relay_path.kind = PathKind::Relay;
    relay_path.remote = TransportAddr::relay(clients_[r.client]->url);
    relay_path.local = sel.local;
    relay_path.rtt = r.rtt;
    relay_path.selected = false;
    relay_path.stats.udp_tx_bytes = r.tx_bytes;
    relay_path.stats.udp_rx_bytes = r.rx_bytes;
    // Inserting can move the list's elements and leave sel dangling, so sel.local had to be copied
    // before this.
    paths.insert(paths.begin(), std::move(relay_path));
  }

  // Finds an invented address to dial the peer at. The first relay the address names is tried for
  // up to 8 s; failing that, the connected relays are asked who knows the peer, for up to 3 s.
  // None means no relay route. IP addresses met on the way are kept as candidates for hole
  // punching.
  asio::awaitable<std::optional<SocketAddr>> route_to(EndpointAddr peer) override {
    auto self = shared_from_this();
    auto& p = peers_[peer.id];
    std::optional<RelayUrl> named;
    for (const auto& t : peer.addrs) {
      if (auto* ip = t.ip_addr()) p.candidates.insert(*ip);
      if (auto* r = t.relay_url(); r && !named) named = *r;
    }
    if (named) {
      Client* c = find_client(*named);
      if (!c) c = add_client(*named, true);
      auto deadline = Clock::now() + kOnDemandWait;
      while (!c->connected && Clock::now() < deadline && !stopped_) co_await wait_change(deadline);
      if (c->connected) co_return route_for(c->index, peer.id);
    }
    // No relay named, or it could not be reached: ask the connected relays who knows the peer.
    std::vector<Client*> asked;
    for (auto& c : clients_) {
      if (!c->connected) continue;
      // Marks the question as open before it is sent; on_frame drops replies for which there is no
      // entry.
      c->lookups[peer.id] = std::nullopt;
      c->link->send(FrameType::Lookup, peer.id.bytes());
      asked.push_back(c.get());
    }
    auto deadline = Clock::now() + kLookupWait;
    while (!asked.empty() && !stopped_) {
      for (auto it = asked.begin(); it != asked.end();) {
        Client* c = *it;
        auto found = c->lookups.find(peer.id);
        // A relay whose link went down will not answer, and an entry that is gone was already
        // taken by another wait for the same peer.
        if (!c->connected || found == c->lookups.end()) {
          it = asked.erase(it);
          continue;
        }
        if (found->second) {
          std::vector<SocketAddr> addrs = *found->second;
          c->lookups.erase(found);
          if (!addrs.empty() && addrs.front().port() == 0) {
            it = asked.erase(it);  // the relay does not know the peer
            continue;
          }
          for (auto& a : addrs) peers_[peer.id].candidates.insert(a);
          co_return route_for(c->index, peer.id);
        }
        ++it;
      }
      if (Clock::now() >= deadline || asked.empty()) break;
      co_await wait_change(deadline);
    }
    co_return std::nullopt;
  }

 private:
  // The dialling side knows whom it expects from the start, while the accepting side has what its
  // check recorded, so callers must handle none.
  static std::optional<EndpointId> peer_of(const ConnImpl& c) {
    if (c.side == Side::Client) return c.check.expected;
    return c.check.remote;
  }

  Client* find_client(const RelayUrl& url) {
    for (auto& c : clients_) {
      if (c->url == url) return c.get();
    }
    return nullptr;
  }

  Client* add_client(const RelayUrl& url, bool on_demand) {
    auto c = std::make_unique<Client>(url);
    // Taken before the push, so it equals the position the client gets.
    c->index = clients_.size();
    c->on_demand = on_demand;
    Client* raw = c.get();
    clients_.push_back(std::move(c));
    asio::co_spawn(strand_, run_client(raw), asio::detached);
    return raw;
  }

  // Returns the same address for the same relay and peer, creating it at first use. It also makes
  // this relay the peer's latest route, which is the one watch_connections falls back to, so a
  // peer that turns up through another relay shifts the fallback there.
  SocketAddr route_for(size_t client, const EndpointId& peer) {
    auto key = std::make_pair(client, peer);
    if (auto it = route_by_key_.find(key); it != route_by_key_.end()) {
      last_route_[peer] = it->second;
      return it->second;
    }
    uint32_t n = uint32_t(routes_.size()) + 1;
    SocketAddr addr(asio::ip::address_v4(kRouteBase + n), 1);
    routes_[addr] = Route{client, peer, kRoutePathIdBase + n};
    route_by_key_[key] = addr;
    last_route_[peer] = addr;
    return addr;
  }

  std::optional<SocketAddr> route_of_peer(const EndpointId& peer) const {
    auto it = last_route_.find(peer);
    if (it == last_route_.end()) return std::nullopt;
    return it->second;
  }

  // Waits a little for client state to move (connections and lookup replies come in on this
  // strand meanwhile).
  asio::awaitable<void> wait_change(Clock::time_point deadline) {
    asio::steady_timer t(strand_, std::min(deadline, Clock::now() + kPoll));
    co_await t.async_wait(rt::use_tuple);
  }

  // Goes from name lookup over TCP and TLS to the key proof: the relay sends a nonce, this side
  // returns its public key and a signature over the nonce, and the relay answers AuthOk. It has no
  // time limit of its own; run_client races it against kConnectTimeout.
  asio::awaitable<util::Result<void>> connect_once(Client& c) {
    if (!creds_) co_return util::fail("relay TLS credentials are unavailable");
    auto hp = host_port(c.url);
    if (!hp) co_return util::fail("relay URL has no usable host");
    asio::ip::tcp::resolver resolver(strand_);
    auto [rec, results] =
        co_await resolver.async_resolve(hp->host, std::to_string(hp->port), rt::use_tuple);
    if (rec) co_return util::fail(util::Error::from_os(rec).context("resolve " + hp->host));
    asio::ip::tcp::socket socket(strand_);
    auto [cec, ep] = co_await asio::async_connect(socket, results, rt::use_tuple);
    if (cec) co_return util::fail(util::Error::from_os(cec).context("connect to relay"));
    c.relay_ip = ep.address();
    auto link = std::make_shared<relay::Link>(std::move(socket), creds_, kLinkQueue);
    // Stored before the handshake, so stop() and the clean-up in run_client can close a link whose
    // attempt is still running or was cut off.
    c.link = link;
    auto hs = link->handshake_client(hp->host);
    KZ_CO_TRY_VOID(co_await std::move(hs));
    auto first = link->read_frame();
    KZ_CO_TRY(auto challenge, co_await std::move(first));
    // The challenge is the nonce followed by the two UDP probe ports, two bytes each.
    if (challenge.type != FrameType::Challenge || challenge.payload.size() != relay::kNonceLen + 4)
      co_return util::fail("relay sent no key challenge");
    auto nonce = std::span(challenge.payload).first(relay::kNonceLen);
    auto ep_impl = ep_.lock();
    if (!ep_impl) co_return util::fail("endpoint closed");
    auto sig = relay::sign_proof(ep_impl->key, nonce);
    link->send(FrameType::Auth, ep_impl->key.public_key().bytes(), sig);
    auto second = link->read_frame();
    KZ_CO_TRY(auto answer, co_await std::move(second));
    if (answer.type != FrameType::AuthOk) {
      co_return util::fail("relay refused the key proof: " +
                           std::string(answer.payload.begin(), answer.payload.end()));
    }
    c.probe_ports.clear();
    for (size_t i = 0; i < 2; ++i) {
      auto* p = challenge.payload.data() + relay::kNonceLen + 2 * i;
      // Ports are sent high byte first: 0x1F 0x90 gives 8080.
      c.probe_ports.push_back(uint16_t(p[0] << 8 | p[1]));
    }
    co_return util::Result<void>{};
  }

  asio::awaitable<void> run_client(Client* c) {
    auto self = shared_from_this();
    auto backoff = kRetryMin;
    while (!stopped_) {
      auto attempt = connect_once(*c);
      auto limit = pause(kConnectTimeout);
      // Whichever finishes first cancels the other. Index 0 is the attempt, which may still have
      // failed, hence the second test on its result.
      auto outcome = co_await (std::move(attempt) || std::move(limit));
      bool ok = outcome.index() == 0 && std::get<0>(outcome).has_value();
      if (ok && !stopped_) {
        backoff = kRetryMin;
        on_connected(*c);
        // The datagrams go to the connections from the link's receive buffer, without a copy.
        // The whole burst goes in before the connections answer, so they acknowledge and send
        // once per burst rather than once per datagram.
        for (bool open = true; open;) {
          auto wait = c->link->wait_frame();
          if (!co_await std::move(wait) || stopped_) break;
          while (!stopped_) {
            auto frame = c->link->buffered_view();
            if (!frame || !*frame) {
              // No outer value means the link is finished, which ends the loop; an empty inner one
              // means the buffer holds no further whole frame, so the next wait follows.
              open = frame.has_value();
              break;
            }
            on_frame(*c, **frame);
          }
          write_dirty();
          flush_links();
        }
        // Must fall before the link is dropped below: divert() and other senders test this flag
        // and then use the link without a null check.
        c->connected = false;
        c->latency.reset();
      }
      if (c->link) c->link->close();
      c->link.reset();
      if (stopped_) co_return;
      // In short steps, so a stopped transport lets go of its endpoint at once.
      for (auto until = Clock::now() + backoff; Clock::now() < until && !stopped_;)
        co_await pause(kTick);
      // Repeated failures wait 1, 2, 4, 8 and then 10 s between attempts; a successful connection
      // starts the series again.
      backoff = std::min(kRetryMax, backoff * 2);
    }
  }

  // Resets what was learnt over an earlier link, since the outside address may have changed with
  // it. Both timers are set to now, so the next tick probes and pings without delay.
  void on_connected(Client& c) {
    c.connected = true;
    c.authed_at = Clock::now();
    c.probe_tries = 0;
    c.observed[0].reset();
    c.observed[1].reset();
    c.next_probe = Clock::now();
    c.next_ping = Clock::now();
    c.ping_pending = false;
    send_addrs(c);
  }

  std::vector<SocketAddr> own_candidates() const {
    std::vector<SocketAddr> out;
    auto ep = ep_.lock();
    if (!ep) return out;
    for (const auto& t : ep->own_addr.get().addrs) {
      if (auto* ip = t.ip_addr()) out.push_back(*ip);
    }
    // The address a relay observed goes first, unless the endpoint already lists it.
    if (global_v4_ && std::find(out.begin(), out.end(), *global_v4_) == out.end())
      out.insert(out.begin(), *global_v4_);
    return out;
  }

  void send_addrs(Client& c) {
    std::vector<uint8_t> payload;
    relay::append_addrs(payload, own_candidates());
    c.link->send(FrameType::Addrs, bytes_of(payload));
  }

  void on_frame(Client& c, const relay::FrameView& f) {
    auto p = f.payload;
    switch (f.type) {
      case FrameType::Recv: {
        // The payload starts with the sender's 32-byte id; the rest is its datagram.
        if (p.size() < 32) return;
        EndpointId from = relay::id_from(p);
        std::span<const uint8_t> data = std::span(p).subspan(32);
        // Hole-punching offers travel as ordinary peer data, so they are picked out before the
        // rest is taken for QUIC.
        if (auto offer = relay::decode_offer(data)) {
          on_offer(c, from, *offer);
          return;
        }
        // Pings are meant to test direct paths; one that came through the relay would prove
        // nothing about them.
        if (relay::looks_like_udp_message(data)) return;
        SocketAddr addr = route_for(c.index, from);
        routes_[addr].rx_bytes += data.size();
        deliver(addr, data);
        return;
      }
      case FrameType::Pong:
        if (c.ping_pending) {
          c.ping_pending = false;
          auto rtt =
              std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - c.ping_sent);
          // Whole milliseconds only: 0.4 ms is cut to 0 and raised to 1, so a measured latency is
          // never shown as zero.
          c.latency = std::max(rtt, std::chrono::milliseconds(1));
        }
        return;
      case FrameType::LookupReply: {
        // The id takes 32 bytes, the known flag one, and the address list at least one more.
        if (p.size() < 34) return;
        EndpointId id = relay::id_from(p);
        auto it = c.lookups.find(id);
        if (it == c.lookups.end()) return;
        if (p[32] == 0) {
          it->second = std::vector<SocketAddr>{SocketAddr()};  // port 0: not known there
        } else {
          auto addrs = relay::parse_addrs(std::span(p).subspan(33));
          // An unreadable list counts as empty: the relay knows the peer, so route_to can still
          // use it.
          it->second = addrs.value_or(std::vector<SocketAddr>{});
        }
        return;
      }
      default:
        return;
    }
  }

  void deliver(const SocketAddr& from, std::span<const uint8_t> data) {
    auto ep = ep_.lock();
    if (!ep || ep->closed) return;
    UdpSocket* sock = ep->socket_for(from);
    if (!sock) return;
    ep->dispatch(sock, UdpSocket::Datagram{data.data(), data.size(), from});
  }

  // Lets the connections that took datagrams answer them.
  void write_dirty() {
    if (auto ep = ep_.lock()) ep->write_dirty();
  }

  // What the connections answered goes out before the next burst is read.
  void flush_links() {
    for (auto& c : clients_) {
      if (c->connected && c->link) c->link->flush();
    }
  }

  void on_offer(Client& c, const EndpointId& from, const relay::Offer& offer) {
    // Makes the relay that carried the offer the peer's latest route.
    route_for(c.index, from);
    auto& p = peers_[from];
    for (auto& a : offer.candidates) p.candidates.insert(a);
    if (!punching_) return;
    p.punch_until = Clock::now() + kPunchFor;
    p.next_ping = Clock::now();
    if (offer.reply_wanted) {
      // A new round from the peer: it opened its mapping towards the addresses it knew of this
      // side, which need not be the ones it will hear from; its first ping that arrives says so.
      p.opened.clear();
      p.peer_open = false;
    } else {
      // The answer to this side's offer, sent after the peer opened towards this side's
      // candidates.
      p.peer_open = true;
    }
    // Runs before the answer goes out, because the peer takes that answer as word that these
    // mappings are open and starts its full pings on it.
    open_mappings(p);
    if (offer.reply_wanted) {
      // The answer asks for no reply, or the two sides would keep answering each other.
      auto mine = relay::encode_offer(own_candidates(), false);
      c.link->send(FrameType::Send, from.bytes(), bytes_of(mine));
    }
    ping_peers();
  }

  // A ping from the peer passed both routers: the peer's mapping towards this side is open, and
  // the address it came from is where the peer is reached, whatever it announced.
  void on_peer_ping(const EndpointId& from, const SocketAddr& addr) {
    auto it = peers_.find(from);
    // Entries are not created here: a ping from a peer that is neither dialled nor known from an
    // offer gets its reply but starts no punching.
    if (it == peers_.end() || !punching_) return;
    auto& p = it->second;
    if (!p.candidates.count(addr)) {
      // Beyond the limit a ping from a new address changes nothing, so the candidate set, and the
      // pings sent to it, cannot grow without end.
      if (p.seen_candidates >= kMaxSeenCandidates) return;
      ++p.seen_candidates;
      p.candidates.insert(addr);
    }
    p.opened.insert(addr);  // its packet came in through this side's mapping
    auto now = Clock::now();
    if (p.punch_until <= now) p.punch_until = now + kPunchFor;
    // The first ping that arrives starts this side's full pings at once; later ones leave the pace
    // to kPingEvery.
    if (!p.peer_open) {
      p.peer_open = true;
      p.next_ping = now;
      ping_peers();
    }
  }

  // Opens this side's mappings towards the peer's candidates that were not opened yet in this
  // round, with pings that expire before they reach the peer's router (and reach a peer that is
  // no more than a hop away, which then answers them).
  void open_mappings(Peer& p) {
    auto ep = ep_.lock();
    if (!ep) return;
    for (const auto& cand : p.candidates) {
      if (p.opened.count(cand)) continue;
      UdpSocket* sock = ep->socket_for(cand);
      if (!sock || cand.port() == 0 || is_route_addr(cand)) continue;
      // Recorded after the checks above, so a candidate without a socket for its address family is
      // looked at again next time.
      p.opened.insert(cand);
      auto bytes = ping_bytes(*ep, p, cand);
      sock->send_with_hops(cand, bytes.data(), bytes.size(), kOpenerHops);
    }
  }

  std::vector<uint8_t> ping_bytes(EndpointImpl& ep, Peer& p, const SocketAddr& to) {
    relay::UdpMessage ping{relay::UdpKind::Ping, relay::new_txid(), std::nullopt,
                           ep.key.public_key()};
    // Bounds the memory for pings that got no reply. Replies to the forgotten ones are ignored,
    // and the next pings are recorded afresh.
    if (p.pings.size() > 256) p.pings.clear();
    p.pings[ping.txid] = to;
    return relay::encode_udp(ping);
  }

  // Pings the candidates of each peer whose mapping is open while its round lasts: every 400 ms
  // for 15 s, about 37 times. It can be called outside the tick, as next_ping holds back repeats.
  void ping_peers() {
    auto ep = ep_.lock();
    if (!ep) return;
    auto now = Clock::now();
    for (auto& [id, p] : peers_) {
      if (!p.peer_open || p.punch_until <= now || p.next_ping > now) continue;
      p.next_ping = now + kPingEvery;
      open_mappings(p);
      for (const auto& cand : p.candidates) {
        UdpSocket* sock = ep->socket_for(cand);
        if (!sock || cand.port() == 0 || is_route_addr(cand)) continue;
        auto bytes = ping_bytes(*ep, p, cand);
        sock->send(cand, bytes.data(), bytes.size(), bytes.size());
      }
    }
  }

  void probe_relays() {
    auto ep = ep_.lock();
    if (!ep) return;
    auto now = Clock::now();
    for (auto& c : clients_) {
      // After five tries probing rests until the relay is connected anew, so a network that blocks
      // UDP is not probed forever.
      if (!c->connected || c->next_probe > now || c->probe_tries >= kProbeTries) continue;
      if (c->observed[0] && c->observed[1]) continue;
      c->next_probe = now + kProbeEvery;
      ++c->probe_tries;
      for (int i = 0; i < 2 && size_t(i) < c->probe_ports.size(); ++i) {
        if (c->observed[i]) continue;
        // Both probes go to the IP address the TCP connection reached, so the port is the sole
        // difference between the two destinations.
        SocketAddr to(c->relay_ip, c->probe_ports[size_t(i)]);
        UdpSocket* sock = ep->socket_for(to);
        if (!sock) continue;
        // A new id per try: a late reply to the previous try no longer matches and is ignored.
        c->probe_txid[i] = relay::new_txid();
        relay::UdpMessage req{relay::UdpKind::ProbeRequest, c->probe_txid[i], std::nullopt,
                              std::nullopt};
        auto bytes = relay::encode_udp(req);
        bytes.resize(48, 0);  // padded: the relay answers no request smaller than its reply
        sock->send(to, bytes.data(), bytes.size(), bytes.size());
      }
    }
  }

  void ping_relays() {
    auto now = Clock::now();
    for (auto& c : clients_) {
      if (!c->connected || c->next_ping > now) continue;
      c->next_ping = now + kRelayPingEvery;
      c->ping_pending = true;
      c->ping_sent = now;
      uint8_t payload[8] = {};
      c->link->send(FrameType::Ping, payload);
    }
  }

  // Home relay, own address, online flag and network report from the clients' state.
  void publish() {
    auto ep = ep_.lock();
    if (!ep) return;
    Client* home = nullptr;
    for (auto& c : clients_) {
      if (c->on_demand || !c->connected) continue;
      // The first connected relay is home until one with a lower latency turns up, and a measured
      // one beats an unmeasured one: with none, 40 ms and 25 ms the third wins. Ties keep the
      // earlier relay.
      if (!home || (c->latency && (!home->latency || *c->latency < *home->latency))) home = c.get();
    }
    std::optional<SocketAddr> global;
    std::optional<bool> varies;
    bool probes_done = true;
    for (auto& c : clients_) {
      if (!c->connected) continue;
      if (c->observed[0] && !global) global = c->observed[0];
      // Two ports of one relay that saw different addresses show that the mapping depends on the
      // destination. The first relay with both answers decides.
      if (c->observed[0] && c->observed[1] && !varies)
        varies = !(*c->observed[0] == *c->observed[1]);
      bool settled = (c->observed[0] && c->observed[1]) || c->probe_tries >= kProbeTries ||
                     Clock::now() - c->authed_at >= kReportWait;
      // A relay holds the report back until its probes are answered, used up or 3 s old, and until
      // its first pong has given a latency.
      if (!settled || !c->latency) probes_done = false;
    }
    bool global_changed = global != global_v4_;
    // Stored before the relays are told, because send_addrs reads it through own_candidates.
    global_v4_ = global;
    if (global_changed) {
      for (auto& c : clients_) {
        if (c->connected) send_addrs(*c);
      }
    }
    update_own_addr(*ep, home ? std::optional(TransportAddr::relay(home->url)) : std::nullopt,
                    global ? std::optional(TransportAddr::ip(*global)) : std::nullopt);
    bool online = home != nullptr;
    // Watched values are set just when they differ, here and for the report below; otherwise every
    // tick would write them again.
    if (online != ep->online.get()) ep->online.set(online);
    if (home && probes_done) {
      NetReport r = base_report_;
      r.global_v4 = global;
      r.preferred_relay = home->url;
      for (auto& c : clients_) {
        if (c->connected && c->latency) r.relay_latencies.emplace_back(c->url, *c->latency);
      }
      r.mapping_varies_v4 = varies;
      auto current = ep->report.get();
      if (!current || !(*current == r)) ep->report.set(r);
    }
  }

  // Adds and withdraws only the addresses this transport contributed, so other writers of the
  // endpoint's address (a gateway port mapping) keep theirs.
  void update_own_addr(EndpointImpl& ep, std::optional<TransportAddr> relay_addr,
                       std::optional<TransportAddr> global) {
    ep.own_addr.modify([&](EndpointAddr& own) {
      bool changed = false;
      auto swap_in = [&](std::optional<TransportAddr>& added, bool& ours,
                         const std::optional<TransportAddr>& want) {
        if (added == want) return;
        if (added && ours) own.addrs.erase(*added);
        added = want;
        // If another writer already holds the same address, insert adds nothing and ours stays
        // false, so a later withdrawal leaves that writer's address in place.
        ours = want && own.addrs.insert(*want).second;
        changed = true;
      };
      swap_in(added_relay_, relay_ours_, relay_addr);
      swap_in(added_global_, global_ours_, global);
      return changed;
    });
  }

  // Follows each open connection and decides when it changes path. Relayed ones get a round of
  // hole punching and move to the first address that answers; direct ones that fall silent go back
  // to the latest relay route.
  void watch_connections() {
    auto ep = ep_.lock();
    if (!ep) return;
    auto now = Clock::now();
    std::set<uint64_t> alive;
    // Loops over a copy, so a connection that leaves the set while it is written to does not break
    // the iteration.
    for (auto& c : std::vector(ep->conns.begin(), ep->conns.end())) {
      if (c->state != ConnImpl::State::Open || !c->conn) continue;
      alive.insert(c->stable_id);
      auto& t = tracks_[c->stable_id];
      if (!t.seen || t.rx != c->udp_rx_datagrams) {
        t.seen = true;
        t.rx = c->udp_rx_datagrams;
        t.rx_changed = now;
      }
      // In QUIC the client alone may migrate a connection, so the accepting side just answers
      // offers and pings.
      if (c->side != Side::Client) continue;
      auto peer = peer_of(*c);
      if (!peer) continue;
      auto route = route_of_peer(*peer);
      if (!route) continue;
      auto& p = peers_[*peer];
      bool on_relay = is_route_addr(c->path_remote);
      if (on_relay) {
        if (!punching_) continue;
        // The first round starts as soon as the connection is seen on a relay; further ones follow
        // every 20 s while it stays there.
        if (!p.offered || now - p.offered_at >= kRepunchAfter) {
          p.offered = true;
          p.offered_at = now;
          p.confirmed.reset();
          p.punch_until = now + kPunchFor;
          p.next_ping = now;
          // This side's mappings open before the offer leaves, so the peer's pings that follow
          // its answer find them.
          p.opened.clear();
          p.peer_open = false;
          open_mappings(p);
          auto& client = *clients_[routes_.at(*route).client];
          if (client.connected) {
            auto offer = relay::encode_offer(own_candidates(), true);
            client.link->send(FrameType::Send, peer->bytes(), bytes_of(offer));
          }
        }
        // A confirmed address is tried again every 3 s until the connection has left the relay.
        if (p.confirmed && now >= t.migrate_at) {
          t.migrate_at = now + kMigrateRetry;
          migrate(*c, *p.confirmed, false);
        }
        continue;
      }
      // On a direct path: go back to the relay when the direct path went silent.
      ngtcp2_conn_stat st;
      ngtcp2_conn_get_conn_stat(c->conn, &st);
      auto silent = now - t.rx_changed;
      // With data in flight 1.5 s of silence is enough. With none, 2 s of silence means nothing
      // yet and the path is kept until 12 s.
      if ((silent >= kStallBusy && st.bytes_in_flight > 0) || silent >= kStallIdle) {
        if (now < t.migrate_at) continue;
        t.migrate_at = now + kMigrateRetry;
        // Without this the connection, once back on the relay, would be moved to the same silent
        // address again.
        p.confirmed.reset();
        p.offered_at = now;  // try punching again later, not at once
        migrate(*c, *route, true);
      }
    }
    std::erase_if(tracks_, [&](const auto& kv) { return !alive.count(kv.first); });
  }

  // Moves a connection to another remote. Towards a direct address ngtcp2 validates the new path
  // before it switches; the immediate form switches at once, as the old path is presumed dead and
  // waiting on it would only prolong the stall.
  void migrate(ConnImpl& c, const SocketAddr& to, bool immediate) {
    SocketAddr local = quic_local_addr(to, c.socket->local());
    ngtcp2_path path{{const_cast<sockaddr*>(local.data()), ngtcp2_socklen(local.size())},
                     {const_cast<sockaddr*>(to.data()), ngtcp2_socklen(to.size())},
                     nullptr};
    int rv = immediate ? ngtcp2_conn_initiate_immediate_migration(c.conn, &path, now_ts())
                       : ngtcp2_conn_initiate_migration(c.conn, &path, now_ts());
    // The connection stays on its present path; watch_connections tries again once migrate_at has
    // passed.
    if (rv != 0) return;
    if (immediate) c.check_path();
    // Sends now what the migration needs on the wire, rather than with the next data.
    c.write();
  }

  asio::awaitable<void> tick_loop() {
    auto self = shared_from_this();
    while (!stopped_) {
      probe_relays();
      ping_relays();
      ping_peers();
      watch_connections();
      // Comes last, so it reflects what the steps before it changed in this tick.
      publish();
      tick_.expires_after(kTick);
      co_await tick_.async_wait(rt::use_tuple);
    }
  }

  // Weak, because the coroutines hold the transport for as long as they run and would otherwise
  // keep the endpoint alive with it.
  std::weak_ptr<EndpointImpl> ep_;
  Strand strand_;
  NetReport base_report_;
  std::optional<TransportAddr> added_relay_, added_global_;
  bool relay_ours_ = false, global_ours_ = false;
  bool punching_;
  std::shared_ptr<relay::TlsCredentials> creds_;
  // Held by pointer: run_client and route_to keep a Client* across waits during which the vector
  // may grow.
  std::vector<std::unique_ptr<Client>> clients_;
  std::map<SocketAddr, Route> routes_;
  std::map<std::pair<size_t, EndpointId>, SocketAddr> route_by_key_;
  std::map<EndpointId, SocketAddr> last_route_;
  std::map<EndpointId, Peer> peers_;
  std::map<uint64_t, Track> tracks_;
  std::optional<SocketAddr> global_v4_;
  asio::steady_timer tick_;
  bool stopped_ = false;
};

}  // namespace

std::shared_ptr<RelayTransport> RelayTransport::start(const std::shared_ptr<EndpointImpl>& ep,
                                                      std::vector<RelayUrl> relays, NetReport base,
                                                      bool hole_punching) {
  // Work starts in begin() and not in the constructor, because the coroutines call
  // shared_from_this, which needs an owning pointer to exist.
  auto t = std::make_shared<Transport>(ep, std::move(base), hole_punching);
  asio::dispatch(ep->strand,
                 [t, relays = std::move(relays)]() mutable { t->begin(std::move(relays)); });
  return t;
}

asio::awaitable<std::optional<SocketAddr>> relay_route(std::shared_ptr<EndpointImpl> ep,
                                                       EndpointAddr peer) {
  auto relays = ep->relays;
  if (!relays) co_return std::nullopt;
  auto op = relays->route_to(std::move(peer));
  // Runs the search on the endpoint's strand whatever executor the caller is on, since route_to
  // reads and changes the shared maps. The local relays keeps the transport alive meanwhile.
  co_return co_await asio::co_spawn(ep->strand, std::move(op), asio::use_awaitable);
}

bool is_relay_route(const SocketAddr& remote) {
  return is_route_addr(remote);
}

// Gives a relay route an invented local address as well, so ngtcp2 sees the relay and the direct
// path differ at both ends.
SocketAddr quic_local_addr(const SocketAddr& remote, const SocketAddr& socket_local) {
  return is_route_addr(remote) ? kRelayLocal : socket_local;
}

std::vector<RelayUrl> relay_urls_of(const RelayMode& mode) {
  switch (mode.kind) {
    case RelayMode::Kind::Disabled:
      return {};
    case RelayMode::Kind::Default:
      return default_relay_urls();
    case RelayMode::Kind::Custom:
      return mode.relays;
  }
  return {};
}

}  // namespace p2p::detail

namespace p2p {

std::vector<RelayUrl> default_relay_urls() {
  std::vector<RelayUrl> out;
  std::string list = KAVRI_DEFAULT_RELAY_URLS;
  size_t pos = 0;
  while (pos < list.size()) {
    size_t end = list.find_first_of(", ", pos);
    if (end == std::string::npos) end = list.size();
    // Commas and spaces both separate, so "a, b" has an empty piece between them, which is
    // skipped. Entries that do not parse as a relay URL are left out.
    if (end > pos) {
      if (auto url = RelayUrl::parse(list.substr(pos, end - pos))) out.push_back(*url);
    }
    pos = end + 1;
  }
  return out;
}

}  // namespace p2p
