#include "p2p/endpoint.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <thread>

#include "p2p/conn_impl.h"
#include "p2p/relay_client.h"
#include "util/runtime.h"

namespace p2p {
namespace detail {
namespace {

// Each address of a dial starts its own attempt a moment after the one before it, in the order of
// preference, and all of them within a second: a peer that lists many addresses this host cannot
// reach (container bridges, VPN and virtual machine adapters) is still reached quickly on the one
// that works.
constexpr auto kDialStagger = std::chrono::milliseconds(250);
constexpr auto kDialSpread = std::chrono::milliseconds(1000);
constexpr auto kDialTimeout = std::chrono::seconds(15);
// With a relay route to try first, a peer's public IPv4 addresses are dialled only this long after
// it. A stock Linux NAT router takes a packet that reaches it before its host has sent to that
// peer for itself, and then gives the host's own packets to the peer another public port, so an
// early dial to a peer behind one spoils the hole punching that the relay's offers would
// otherwise complete; the relay route reaches the peer meanwhile, even through a distant relay.
constexpr auto kPublicAfterRelay = std::chrono::seconds(2);
// How long an incoming connection's handshake waits for the application's decision. Well within
// a dialler's 10 s handshake time-out; an application waiting in accept decides at once.
constexpr auto kAdmissionWait = std::chrono::seconds(2);

// Addresses of the interfaces a wildcard-bound socket serves, loopback last.
std::vector<asio::ip::address> interface_addresses(bool v4) {
  std::vector<asio::ip::address> out, loopback;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    if (!it->ifa_addr || !(it->ifa_flags & IFF_UP)) continue;
    if (v4 && it->ifa_addr->sa_family == AF_INET) {
      auto* sin = reinterpret_cast<sockaddr_in*>(it->ifa_addr);
      asio::ip::address_v4 a(ntohl(sin->sin_addr.s_addr));
      (a.is_loopback() ? loopback : out).push_back(a);
    } else if (!v4 && it->ifa_addr->sa_family == AF_INET6) {
      auto* sin6 = reinterpret_cast<sockaddr_in6*>(it->ifa_addr);
      asio::ip::address_v6::bytes_type bytes;
      std::memcpy(bytes.data(), &sin6->sin6_addr, 16);
      asio::ip::address_v6 a(bytes);
      if (a.is_link_local() || a.is_v4_mapped()) continue;
      (a.is_loopback() ? loopback : out).push_back(a);
    }
  }
  freeifaddrs(list);
  for (auto& a : loopback) out.push_back(a);
  return out;
}

// Dial order: private and link-local networks first (most likely the same LAN), then the rest,
// loopback last.
int dial_rank(const SocketAddr& a) {
  auto ip = a.address();
  if (ip.is_loopback()) return 3;
  if (ip.is_v4()) {
    auto b = ip.to_v4().to_bytes();
    if (b[0] == 10 || (b[0] == 172 && (b[1] & 0xf0) == 16) || (b[0] == 192 && b[1] == 168))
      return 0;
    return 1;
  }
  return 2;
}

}  // namespace

std::shared_ptr<EndpointThread> EndpointThread::start() {
  auto t = std::make_shared<EndpointThread>();
  rt::start_pool_joined_thread([t]() mutable {
    t->ctx.run();
    t.reset();
  });
  return t;
}

EndpointImpl::EndpointImpl(const SecretKey& k)
    : thread(EndpointThread::start()),
      release{thread},
      strand(asio::make_strand(thread->ctx)),
      key(k),
      accept_channel(strand, 64),
      own_addr(EndpointAddr{k.public_key(), {}}),
      report(std::nullopt),
      online(false) {}

void EndpointImpl::register_cid(const std::string& cid, const std::shared_ptr<ConnImpl>& c) {
  by_cid[cid] = c;
}

void EndpointImpl::unregister_cid(const std::string& cid) {
  by_cid.erase(cid);
}

void EndpointImpl::remove(ConnImpl* c) {
  for (const auto& cid : c->cids) {
    auto it = by_cid.find(cid);
    if (it != by_cid.end() && it->second.get() == c) by_cid.erase(it);
  }
  for (auto it = conns.begin(); it != conns.end(); ++it) {
    if (it->get() == c) {
      conns.erase(it);
      break;
    }
  }
}

UdpSocket* EndpointImpl::socket_for(const SocketAddr& remote) {
  for (auto& s : sockets) {
    if (s->is_v4() == remote.address().is_v4()) return s.get();
  }
  return nullptr;
}

size_t EndpointImpl::payload_limit(const SocketAddr& remote) const {
  if (datagram_size == DatagramSize::Standard) return kStandardPayload;
  // ngtcp2 refuses to send more than the largest payload a peer may announce, and QUIC less than
  // 1,200 bytes (a smaller route gets those in fragments).
  auto limit = UdpSocket::path_payload_limit(remote).value_or(kStandardPayload);
  return std::clamp<size_t>(limit, NGTCP2_MAX_UDP_PAYLOAD_SIZE,
                            NGTCP2_DEFAULT_MAX_RECV_UDP_PAYLOAD_SIZE - 20);
}

asio::awaitable<void> EndpointImpl::read_loop(UdpSocket* sock) {
  auto self = shared_from_this();
  for (;;) {
    auto [ec] = co_await sock->socket().async_wait(asio::socket_base::wait_read, rt::use_tuple);
    if (ec || closed) co_return;
    // Bounded rounds, so other work on the strand is not starved. The connections answer
    // (acknowledgements, more data) after every receive call: a coalesced batch holds megabytes,
    // and the sender's window only grows while acknowledgements come back at once.
    for (int round = 0; round < 8; ++round) {
      const auto& batch = sock->receive_batch();
      if (batch.empty()) break;
      for (const auto& d : batch) dispatch(sock, d);
      write_dirty();
    }
  }
}

void EndpointImpl::write_dirty() {
  auto todo = std::move(dirty);
  dirty.clear();
  for (auto& w : todo) {
    if (auto c = w.lock()) c->write();
  }
}

void EndpointImpl::dispatch(UdpSocket* sock, const UdpSocket::Datagram& d) {
  if (relays && relays->intercept(sock, d)) return;
  ngtcp2_version_cid vc;
  if (ngtcp2_pkt_decode_version_cid(&vc, d.data, d.len, kCidLen) != 0) return;
  std::string dcid(reinterpret_cast<const char*>(vc.dcid), vc.dcidlen);
  std::shared_ptr<ConnImpl> c;
  bool fresh = false;
  if (auto it = by_cid.find(dcid); it != by_cid.end()) {
    c = it->second;
  } else {
    if (vc.version == 0) {
      if (!take_stateless_reset(*this, d)) send_stateless_reset(*sock, d, vc.dcid, vc.dcidlen);
      return;
    }
    if (alpns.empty() || closed) return;
    ngtcp2_pkt_hd hd;
    if (ngtcp2_accept(&hd, d.data, d.len) != 0) return;
    c = std::make_shared<ConnImpl>(shared_from_this(), Side::Server, sock);
    if (!c->init_server(hd, d.from)) {
      remove(c.get());
      return;
    }
    conns.insert(c);
    fresh = true;
  }
  bool was_dirty = std::any_of(dirty.begin(), dirty.end(),
                               [&](const std::weak_ptr<ConnImpl>& w) { return w.lock() == c; });
  c->on_datagram(d);
  if (fresh) offer_incoming(c);
  if (!was_dirty) dirty.push_back(c);
}

void EndpointImpl::offer_incoming(const std::shared_ptr<ConnImpl>& c) {
  // A first packet that could not be read (stray bytes that only look like a handshake) is
  // dropped without a trace; a handshake refused at once is the peer's failure to report.
  if (auto e = c->close_error(); e && e->kind != CloseError::Kind::HandshakeFailed) return;
  if (!accept_channel.try_send(asio::error_code{}, c)) {
    c->refuse();
    return;
  }
  // An application busy elsewhere leaves the connection waiting in the queue; its handshake then
  // goes on, as it would have without a decision to wait for.
  c->admission_timer.expires_after(kAdmissionWait);
  c->admission_timer.async_wait([weak = std::weak_ptr(c)](asio::error_code ec) {
    if (ec) return;
    if (auto conn = weak.lock()) conn->admit();
  });
}

void EndpointImpl::wait_writable(UdpSocket* sock) {
  if (!waiting_writable.insert(sock).second) return;
  sock->socket().async_wait(
      asio::socket_base::wait_write,
      asio::bind_executor(strand, [self = shared_from_this(), sock](asio::error_code ec) {
        self->waiting_writable.erase(sock);
        if (ec) return;
        for (auto& c : std::vector(self->conns.begin(), self->conns.end())) {
          if (!c->tx_blocked || c->socket != sock) continue;
          c->tx_blocked = false;
          if (!c->send_packets(c->pending_to, c->pending_tx.data(), c->pending_tx.size(),
                               c->pending_segment))
            continue;
          c->write();
        }
      }));
}

void EndpointImpl::shutdown() {
  if (closed) return;
  for (auto& c : std::vector(conns.begin(), conns.end())) c->close_local(0, "endpoint closed");
  closed = true;
  for (auto& c : std::vector(conns.begin(), conns.end())) c->forget();
  if (relays) relays->stop();
  for (auto& s : sockets) {
    asio::error_code ec;
    s->socket().close(ec);
  }
  // Connections still waiting to be accepted each hold the endpoint: left in the closed queue,
  // they would keep it, and its thread, for good.
  while (accept_channel.try_receive([](asio::error_code, std::shared_ptr<ConnImpl>) {})) {
  }
  accept_channel.close();
  own_addr.close();
  report.close();
  online.close();
}

}  // namespace detail

using detail::ConnImpl;
using detail::EndpointImpl;

RelayMode RelayMode::custom(std::vector<RelayUrl> urls) {
  RelayMode m{Kind::Custom, {}};
  for (auto& u : urls) {
    if (std::find(m.relays.begin(), m.relays.end(), u) == m.relays.end()) m.relays.push_back(u);
  }
  return m;
}

EndpointBuilder& EndpointBuilder::secret_key(SecretKey key) {
  key_ = key;
  return *this;
}
EndpointBuilder& EndpointBuilder::alpns(std::vector<std::string> alpns) {
  alpns_ = std::move(alpns);
  return *this;
}
EndpointBuilder& EndpointBuilder::relay_mode(RelayMode mode) {
  relay_mode_ = std::move(mode);
  return *this;
}
EndpointBuilder& EndpointBuilder::clear_relay_transports() {
  relay_transports_ = false;
  return *this;
}
EndpointBuilder& EndpointBuilder::clear_address_lookup() {
  address_lookup_ = false;
  return *this;
}
EndpointBuilder& EndpointBuilder::bind_ipv6(bool enabled) {
  ipv6_ = enabled;
  return *this;
}
EndpointBuilder& EndpointBuilder::hole_punching(bool enabled) {
  hole_punching_ = enabled;
  return *this;
}
EndpointBuilder& EndpointBuilder::datagram_size(DatagramSize size) {
  datagram_size_ = size;
  return *this;
}

util::Result<void> EndpointBuilder::bind_addr_v4(const SocketAddr& addr, uint8_t prefix_len,
                                                 bool required) {
  if (!addr.address().is_v4()) return util::fail("not an IPv4 socket address: " + to_string(addr));
  if (prefix_len > 32) return util::fail("IPv4 prefix length above 32");
  bind_addrs_.push_back({addr, prefix_len, required});
  return {};
}

util::Result<std::shared_ptr<Endpoint>> EndpointBuilder::bind() {
  auto impl = std::make_shared<EndpointImpl>(key_ ? *key_ : SecretKey::generate());
  KZ_TRY(impl->credentials, tls::Credentials::create(impl->key));
  impl->alpns = alpns_;
  impl->relay_mode = relay_mode_;
  auto relay_urls = detail::relay_urls_of(relay_mode_);
  impl->relay_transports = relay_transports_ && !relay_urls.empty();
  impl->datagram_size = datagram_size_;

  std::vector<BindAddr> wanted = bind_addrs_;
  if (wanted.empty()) wanted.push_back({SocketAddr(asio::ip::address_v4::any(), 0), 0, false});
  if (ipv6_) wanted.push_back({SocketAddr(asio::ip::address_v6::any(), 0), 0, false});
  for (const auto& b : wanted) {
    auto sock = UdpSocket::bind(impl->strand, b.addr);
    if (!sock) {
      if (b.required) return util::fail(std::move(sock.error()));
      continue;
    }
    impl->sockets.push_back(std::move(*sock));
  }
  if (impl->sockets.empty()) return util::fail("no UDP socket could be bound");

  EndpointAddr own{impl->key.public_key(), {}};
  NetReport rep;
  for (auto& s : impl->sockets) {
    (s->is_v4() ? rep.udp_v4 : rep.udp_v6) = true;
    if (s->local().address().is_unspecified()) {
      for (auto& a : detail::interface_addresses(s->is_v4()))
        own.add_ip(SocketAddr(a, s->local().port()));
    } else {
      own.add_ip(s->local());
    }
  }
  impl->own_addr.set(std::move(own));
  if (impl->relay_transports) {
    impl->relays = detail::RelayTransport::start(impl, std::move(relay_urls), rep, hole_punching_);
    for (auto& s : impl->sockets) {
      s->divert = [weak = std::weak_ptr(impl->relays)](const SocketAddr& to, const uint8_t* data,
                                                       size_t len, size_t segment) {
        auto r = weak.lock();
        return r && r->divert(to, data, len, segment);
      };
    }
  } else {
    impl->report.set(rep);
  }
  impl->online.set(!impl->relay_transports);
  for (auto& s : impl->sockets) {
    asio::co_spawn(impl->strand, impl->read_loop(s.get()), asio::detached);
  }
  return std::shared_ptr<Endpoint>(new Endpoint(impl));
}

Endpoint::~Endpoint() {
  asio::dispatch(impl_->strand, [impl = impl_] { impl->shutdown(); });
}

EndpointId Endpoint::id() const {
  return impl_->key.public_key();
}
const SecretKey& Endpoint::secret_key() const {
  return impl_->key;
}
const RelayMode& Endpoint::relay_mode() const {
  return impl_->relay_mode;
}
EndpointAddr Endpoint::addr() const {
  return impl_->own_addr.get();
}
Watchable<EndpointAddr>::Watcher Endpoint::watch_addr(asio::any_io_executor ex) const {
  return impl_->own_addr.watch(ex);
}
std::vector<SocketAddr> Endpoint::bound_sockets() const {
  std::vector<SocketAddr> out;
  for (auto& s : impl_->sockets) out.push_back(s->local());
  return out;
}
void Endpoint::set_mapped_addr(std::optional<SocketAddr> addr) {
  auto& impl = *impl_;
  impl.own_addr.modify([&](EndpointAddr& own) {
    if (impl.mapped_addr == addr) return false;
    if (impl.mapped_addr && impl.mapped_addr_added)
      own.addrs.erase(TransportAddr::ip(*impl.mapped_addr));
    impl.mapped_addr = addr;
    impl.mapped_addr_added = addr && own.addrs.insert(TransportAddr::ip(*addr)).second;
    return true;
  });
}
std::optional<SocketAddr> Endpoint::mapped_addr() const {
  std::optional<SocketAddr> out;
  impl_->own_addr.modify([&](EndpointAddr&) {
    out = impl_->mapped_addr;
    return false;
  });
  return out;
}
std::optional<NetReport> Endpoint::net_report() const {
  return impl_->report.get();
}
Watchable<std::optional<NetReport>>::Watcher Endpoint::watch_net_report(
    asio::any_io_executor ex) const {
  return impl_->report.watch(ex);
}

asio::awaitable<void> Endpoint::online() const {
  auto w = impl_->online.watch(co_await asio::this_coro::executor);
  if (w.get()) co_return;
  while (auto v = co_await w.next()) {
    if (*v) co_return;
  }
}

namespace {

asio::awaitable<util::Result<std::shared_ptr<ConnImpl>>> dial(std::shared_ptr<EndpointImpl> ep,
                                                              EndpointId id,
                                                              std::vector<SocketAddr> candidates,
                                                              std::string alpn) {
  auto waker = std::make_shared<asio::steady_timer>(ep->strand);
  std::vector<std::pair<SocketAddr, std::shared_ptr<ConnImpl>>> attempts;
  std::optional<util::Error> first_error;
  auto deadline = std::chrono::steady_clock::now() + detail::kDialTimeout;
  auto next_start = std::chrono::steady_clock::now();
  const auto stagger =
      candidates.size() > 1
          ? std::min<std::chrono::steady_clock::duration>(
                detail::kDialStagger, detail::kDialSpread / (candidates.size() - 1))
          : std::chrono::steady_clock::duration(detail::kDialStagger);
  size_t next = 0;
  const auto public_from = next_start + detail::kPublicAfterRelay;
  // Held back while an attempt on a relay route is still under way.
  auto held = [&](const SocketAddr& to) {
    if (detail::is_relay_route(to) || detail::dial_rank(to) != 1 || !to.address().is_v4())
      return false;
    for (auto& [addr, c] : attempts) {
      if (detail::is_relay_route(addr) && !c->ended()) return true;
    }
    return false;
  };
  auto abandon = [&](const std::shared_ptr<ConnImpl>& keep) {
    for (auto& [addr, c] : attempts) {
      if (c != keep) c->close_local(0, "dial superseded");
      c->dial_waker.reset();
    }
  };
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    // Happy eyeballs: the next address gets its own attempt when the earlier ones stay silent.
    if (next < candidates.size() && now >= next_start && held(candidates[next]) &&
        now < public_from) {
      next_start = public_from;
    }
    if (next < candidates.size() && now >= next_start && !ep->closed) {
      const auto& to = candidates[next++];
      next_start = now + stagger;
      auto* sock = ep->socket_for(to);
      if (sock) {
        auto c = std::make_shared<ConnImpl>(ep, Side::Client, sock);
        if (auto r = c->init_client(id, to, alpn); !r) {
          ep->remove(c.get());
          if (!first_error) first_error = std::move(r.error()).context("dial " + to_string(to));
        } else {
          c->dial_waker = waker;
          ep->conns.insert(c);
          attempts.emplace_back(to, c);
          c->write();
        }
      }
      continue;
    }
    size_t alive = 0;
    for (auto& [addr, c] : attempts) {
      if (c->state == ConnImpl::State::Open) {
        abandon(c);
        co_return c;
      }
      if (!c->ended()) ++alive;
    }
    if (alive == 0 && next >= candidates.size()) break;
    if (now >= deadline) {
      abandon(nullptr);
      co_return util::fail(
          util::Error("no answer within " + std::to_string(detail::kDialTimeout.count()) + "s")
              .with_kind(util::ErrorKind::ConnectTimeout));
    }
    // Addresses that failed at once leave no attempt to wait for: the next one starts now.
    if (alive == 0 && !ep->closed) {
      next_start = now;
      continue;
    }
    auto until = deadline;
    if (next < candidates.size()) until = std::min(until, next_start);
    waker->expires_at(until);
    co_await waker->async_wait(rt::use_tuple);
    auto cs = co_await asio::this_coro::cancellation_state;
    if (cs.cancelled() != asio::cancellation_type::none) {
      abandon(nullptr);
      co_return util::fail("dial cancelled");
    }
  }
  abandon(nullptr);
  // A peer that answered says more than a path that stayed silent.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto& [addr, c] : attempts) {
      auto e = c->close_error();
      if (!e || (pass == 0 && e->kind == CloseError::Kind::TimedOut)) continue;
      co_return util::fail(util::Error(e->to_string())
                               .context("dial " + to_string(addr))
                               .with_kind(e->kind == CloseError::Kind::TimedOut
                                              ? util::ErrorKind::ConnectTimeout
                                              : util::ErrorKind::Connection));
    }
  }
  if (first_error) co_return util::fail(std::move(*first_error));
  co_return util::fail("no usable address");
}
}  // namespace

asio::awaitable<util::Result<Connection>> Endpoint::connect(EndpointAddr addr, std::string alpn) {
  std::string context = "connect to endpoint " + addr.id.to_hex();
  std::vector<SocketAddr> candidates;
  for (const auto& t : addr.addrs) {
    if (auto* ip = t.ip_addr(); ip && impl_->socket_for(*ip)) candidates.push_back(*ip);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const SocketAddr& a, const SocketAddr& b) {
                     return detail::dial_rank(a) < detail::dial_rank(b);
                   });
  if (impl_->relays) {
    auto route = co_await detail::relay_route(impl_, addr);
    if (route) candidates.insert(candidates.begin(), *route);
  }
  if (candidates.empty()) {
    co_return util::fail(util::Error(addr.addrs.empty()
                                         ? "the address lists no transport address"
                                         : "no direct address this endpoint can reach")
                             .context(context));
  }
  auto op = dial(impl_, addr.id, std::move(candidates), alpn);
  auto r = co_await detail::on_strand(impl_->strand, std::move(op));
  if (!r) co_return util::fail(std::move(r.error()).context(context));
  co_return Connection(std::move(*r));
}

asio::awaitable<std::optional<Incoming>> Endpoint::accept_incoming() {
  auto [ec, c] = co_await impl_->accept_channel.async_receive(rt::use_tuple);
  if (ec || !c) co_return std::nullopt;
  auto remote_of = [c] { return c->remote_transport(); };
  TransportAddr remote = co_await detail::run_on(impl_->strand, std::move(remote_of));
  co_return Incoming(std::move(c), std::move(remote));
}

asio::awaitable<std::optional<Connection>> Endpoint::accept() {
  for (;;) {
    auto incoming = co_await accept_incoming();
    if (!incoming) co_return std::nullopt;
    auto connection = co_await incoming->handshake();
    if (connection) co_return std::move(*connection);
  }
}

asio::awaitable<void> Endpoint::close() {
  auto fn = [impl = impl_] { impl->shutdown(); };
  co_await detail::run_on(impl_->strand, std::move(fn));
}

}  // namespace p2p
