#include "relay/relay_server.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "p2p/relay_link.h"
#include "p2p/relay_proto.h"

namespace relay_server {
namespace {

using namespace asio::experimental::awaitable_operators;
using namespace std::chrono_literals;
using p2p::EndpointId;
using p2p::relay::FrameType;
using p2p::relay::Link;

constexpr auto kAuthTimeout = 10s;
constexpr size_t kMaxAddrsPayload = 1024;

void log(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string short_id(const EndpointId& id) {
  return id.to_hex().substr(0, 12);
}

struct Client {
  EndpointId id;
  std::shared_ptr<Link> link;
  std::vector<uint8_t> addrs;  // the client's own address list, as it sent it
  // Token bucket over the datagram bytes the client sends.
  double tokens = 0;
  std::chrono::steady_clock::time_point refilled = std::chrono::steady_clock::now();
};

asio::awaitable<void> expire(std::chrono::steady_clock::duration d) {
  asio::steady_timer t(co_await asio::this_coro::executor, d);
  co_await t.async_wait(rt::use_tuple);
}

}  // namespace

struct Server::State : std::enable_shared_from_this<State> {
  State(asio::io_context& io, Options o)
      : options(std::move(o)), acceptor(io), probe_a(io), probe_b(io) {}
  Options options;
  std::shared_ptr<p2p::relay::TlsCredentials> creds;
  asio::ip::tcp::acceptor acceptor;
  asio::ip::udp::socket probe_a, probe_b;
  std::map<EndpointId, std::shared_ptr<Client>> clients;
  // Links that took frames from the burst being forwarded.
  std::vector<std::shared_ptr<Link>> touched;
  size_t connections = 0;
  bool stopped = false;

  asio::awaitable<void> accept_loop();
  asio::awaitable<void> serve(asio::ip::tcp::socket socket);
  asio::awaitable<util::Result<std::shared_ptr<Client>>> authenticate(std::shared_ptr<Link> link);
  void handle(Client& from, const p2p::relay::FrameView& frame);
  bool admit(Client& c, size_t bytes);
  asio::awaitable<void> probe_loop(asio::ip::udp::socket& socket);
};

asio::awaitable<void> Server::State::accept_loop() {
  auto self = shared_from_this();
  while (!stopped) {
    auto [ec, socket] = co_await acceptor.async_accept(rt::use_tuple);
    if (ec) {
      if (ec == asio::error::operation_aborted) co_return;
      continue;
    }
    if (connections >= options.max_clients) continue;
    asio::co_spawn(acceptor.get_executor(), serve(std::move(socket)), asio::detached);
  }
}

asio::awaitable<util::Result<std::shared_ptr<Client>>> Server::State::authenticate(
    std::shared_ptr<Link> link) {
  auto hs = link->handshake_server();
  KZ_CO_TRY_VOID(co_await std::move(hs));
  std::array<uint8_t, p2p::relay::kNonceLen> nonce;
  randombytes_buf(nonce.data(), nonce.size());
  std::vector<uint8_t> challenge(nonce.begin(), nonce.end());
  for (uint16_t port : {probe_a.local_endpoint().port(), probe_b.local_endpoint().port()}) {
    challenge.push_back(uint8_t(port >> 8));
    challenge.push_back(uint8_t(port));
  }
  link->send(FrameType::Challenge, challenge);
  auto read = link->read_frame();
  KZ_CO_TRY(auto frame, co_await std::move(read));
  if (frame.type != FrameType::Auth || frame.payload.size() != 96) {
    link->send(FrameType::Refused, std::span<const uint8_t>());
    co_return util::fail("no key proof");
  }
  EndpointId id = p2p::relay::id_from(frame.payload);
  if (!p2p::relay::verify_proof(id, nonce, std::span(frame.payload).subspan(32))) {
    std::string why = "key proof failed";
    link->send(FrameType::Refused,
               std::span(reinterpret_cast<const uint8_t*>(why.data()), why.size()));
    co_return util::fail(why + " for " + short_id(id));
  }
  auto c = std::make_shared<Client>();
  c->id = id;
  c->link = link;
  c->tokens = double(options.client_burst_bytes);
  co_return c;
}

asio::awaitable<void> Server::State::serve(asio::ip::tcp::socket socket) {
  auto self = shared_from_this();
  ++connections;
  auto link = std::make_shared<Link>(std::move(socket), creds, options.client_queue_bytes);
  std::string peer =
      p2p::to_string(p2p::SocketAddr(link->remote().address(), link->remote().port()));
  auto auth = authenticate(link);
  auto limit = expire(kAuthTimeout);
  auto outcome = co_await (std::move(auth) || std::move(limit));
  if (outcome.index() == 1 || !std::get<0>(outcome)) {
    std::string why = outcome.index() == 1 ? std::string("timed out before proving a key")
                                           : std::get<0>(outcome).error().chain();
    log("refused " + peer + ": " + why);
    // Let the refusal reach the client before the connection goes.
    co_await expire(100ms);
    link->close();
    --connections;
    co_return;
  }
  std::shared_ptr<Client> client = *std::get<0>(outcome);
  if (auto old = clients.find(client->id); old != clients.end()) old->second->link->close();
  clients[client->id] = client;
  link->send(FrameType::AuthOk, std::span<const uint8_t>());
  log("client " + short_id(client->id) + " connected from " + peer);
  // Each burst is forwarded from the link's receive buffer straight into the destinations' queues.
  for (bool open = true; open;) {
    auto wait = link->wait_frame();
    if (!co_await std::move(wait)) break;
    for (;;) {
      auto frame = link->buffered_view();
      if (!frame || !*frame) {
        open = frame.has_value();
        break;
      }
      handle(*client, **frame);
    }
    // The forwarded frames leave before the next burst is read, small ones (acknowledgements)
    // too, rather than when this loop next waits.
    for (auto& t : touched) t->flush();
    touched.clear();
  }
  link->close();
  if (auto it = clients.find(client->id); it != clients.end() && it->second == client)
    clients.erase(it);
  log("client " + short_id(client->id) + " disconnected");
  --connections;
}

bool Server::State::admit(Client& c, size_t bytes) {
  if (options.client_rate_bytes_per_sec == 0) return true;
  auto now = std::chrono::steady_clock::now();
  double secs = std::chrono::duration<double>(now - c.refilled).count();
  c.refilled = now;
  c.tokens = std::min(double(options.client_burst_bytes),
                      c.tokens + secs * double(options.client_rate_bytes_per_sec));
  if (c.tokens < double(bytes)) return false;
  c.tokens -= double(bytes);
  return true;
}

void Server::State::handle(Client& from, const p2p::relay::FrameView& frame) {
  auto p = frame.payload;
  switch (frame.type) {
    case FrameType::Send: {
      if (p.size() < 32 || !admit(from, p.size())) return;
      auto it = clients.find(p2p::relay::id_from(p));
      if (it == clients.end()) {
        from.link->send(FrameType::PeerGone, std::span(p).first(32), {}, true);
        return;
      }
      auto& to = it->second->link;
      to->send(FrameType::Recv, from.id.bytes(), std::span(p).subspan(32), true);
      if (std::find(touched.begin(), touched.end(), to) == touched.end()) touched.push_back(to);
      return;
    }
    case FrameType::Ping:
      from.link->send(FrameType::Pong, p, {}, true);
      return;
    case FrameType::Lookup: {
      if (p.size() != 32) return;
      auto it = clients.find(p2p::relay::id_from(p));
      std::vector<uint8_t> reply(p.begin(), p.end());
      reply.push_back(it != clients.end() ? 1 : 0);
      if (it != clients.end() && !it->second->addrs.empty()) {
        reply.insert(reply.end(), it->second->addrs.begin(), it->second->addrs.end());
      } else {
        reply.push_back(0);
      }
      from.link->send(FrameType::LookupReply, reply, {}, true);
      return;
    }
    case FrameType::Addrs:
      if (p.size() <= kMaxAddrsPayload && p2p::relay::parse_addrs(p))
        from.addrs.assign(p.begin(), p.end());
      return;
    default:
      return;
  }
}

asio::awaitable<void> Server::State::probe_loop(asio::ip::udp::socket& socket) {
  auto self = shared_from_this();
  std::array<uint8_t, 512> buf;
  while (!stopped) {
    asio::ip::udp::endpoint from;
    auto [ec, n] = co_await socket.async_receive_from(asio::buffer(buf), from, rt::use_tuple);
    if (ec) {
      if (ec == asio::error::operation_aborted) co_return;
      continue;
    }
    auto msg = p2p::relay::decode_udp(std::span(buf.data(), n));
    // Requests are padded to at least the reply's size, so answering amplifies nothing.
    if (!msg || msg->kind != p2p::relay::UdpKind::ProbeRequest || n < 48) continue;
    p2p::relay::UdpMessage reply{p2p::relay::UdpKind::ProbeReply, msg->txid, from, std::nullopt};
    auto bytes = p2p::relay::encode_udp(reply);
    asio::error_code send_ec;
    socket.send_to(asio::buffer(bytes), from, 0, send_ec);
  }
}

util::Result<std::unique_ptr<Server>> Server::start(asio::io_context& io, const Options& opts) {
  if (sodium_init() < 0) return util::fail("libsodium failed to initialise");
  auto state = std::make_shared<State>(io, opts);
  KZ_TRY(state->creds, p2p::relay::TlsCredentials::server(opts.cert_file, opts.key_file));
  asio::error_code ec;
  state->acceptor.open(opts.listen.protocol(), ec);
  if (!ec) state->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) state->acceptor.bind(opts.listen, ec);
  if (!ec) state->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    return util::fail(util::Error::from_os(ec).context("listen on TCP " +
                                                       opts.listen.address().to_string() + ":" +
                                                       std::to_string(opts.listen.port())));
  uint16_t port = state->acceptor.local_endpoint().port();
  asio::ip::udp::endpoint a(opts.listen.address(), port),
      b(opts.listen.address(), opts.probe_port_b);
  state->probe_a.open(a.protocol(), ec);
  if (!ec) state->probe_a.bind(a, ec);
  if (ec)
    return util::fail(
        util::Error::from_os(ec).context("bind UDP probe port " + std::to_string(port)));
  state->probe_b.open(b.protocol(), ec);
  if (!ec) state->probe_b.bind(b, ec);
  if (ec) return util::fail(util::Error::from_os(ec).context("bind second UDP probe port"));
  asio::co_spawn(io, state->accept_loop(), asio::detached);
  asio::co_spawn(io, state->probe_loop(state->probe_a), asio::detached);
  asio::co_spawn(io, state->probe_loop(state->probe_b), asio::detached);
  return std::unique_ptr<Server>(new Server(state));
}

Server::~Server() {
  state_->stopped = true;
  asio::error_code ec;
  state_->acceptor.close(ec);
  state_->probe_a.close(ec);
  state_->probe_b.close(ec);
  for (auto& [id, c] : state_->clients) c->link->close();
}

uint16_t Server::tcp_port() const {
  return state_->acceptor.local_endpoint().port();
}
uint16_t Server::probe_port_a() const {
  return state_->probe_a.local_endpoint().port();
}
uint16_t Server::probe_port_b() const {
  return state_->probe_b.local_endpoint().port();
}

}  // namespace relay_server
