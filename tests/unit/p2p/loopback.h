// Endpoints of one test process on 127.0.0.1, the addresses to dial them, and a connection with
// a stream open between two of them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "p2p/endpoint.h"
#include "util/asio.h"
#include "util/runtime.h"

namespace p2p_test {

inline constexpr const char* kAlpn = "kavri-test/1";

inline std::shared_ptr<p2p::Endpoint> loopback_endpoint(
    std::vector<std::string> alpns, p2p::DatagramSize size = p2p::DatagramSize::Standard) {
  auto b = p2p::Endpoint::builder();
  b.secret_key(p2p::SecretKey::generate())
      .alpns(std::move(alpns))
      .relay_mode(p2p::RelayMode::disabled())
      .bind_ipv6(false)
      .datagram_size(size);
  EXPECT_TRUE(b.bind_addr_v4(p2p::SocketAddr(asio::ip::make_address("127.0.0.1"), 0), 8, true));
  auto ep = b.bind();
  EXPECT_TRUE(ep) << ep.error().chain();
  return ep ? *ep : nullptr;
}

inline p2p::EndpointAddr loopback_addr(const p2p::Endpoint& ep) {
  p2p::EndpointAddr a{ep.id(), {}};
  a.add_ip(ep.bound_sockets().front());
  return a;
}

struct Pair {
  p2p::Connection client;
  p2p::Connection server;
};

inline asio::awaitable<Pair> connect_pair(std::shared_ptr<p2p::Endpoint> client,
                                          std::shared_ptr<p2p::Endpoint> server) {
  using namespace asio::experimental::awaitable_operators;
  // The server admits the connection while the client dials, as a real receiver does: a dial
  // finished first would wait out the server's admission time before its handshake completes.
  const p2p::EndpointAddr to = loopback_addr(*server);
  auto dial = client->connect(to, kAlpn);
  auto accept = server->accept();
  auto [dialled, accepted] = co_await (std::move(dial) && std::move(accept));
  EXPECT_TRUE(dialled) << dialled.error().chain();
  EXPECT_TRUE(accepted.has_value());
  if (!dialled || !accepted) co_return Pair{};
  Pair p;
  p.client = *dialled;
  p.server = *accepted;
  co_return p;
}

// A stream the client opened, as both sides see it (the server sees it once a byte arrived).
struct StreamPair {
  p2p::BiStream client;
  p2p::BiStream server;
};

inline asio::awaitable<std::shared_ptr<StreamPair>> open_stream(const Pair& p) {
  auto mine = co_await p.client.open_bi();
  EXPECT_TRUE(mine);
  if (!mine) co_return nullptr;
  const uint8_t hello[] = {'h'};
  auto wrote = co_await mine->send.write_all(hello);
  EXPECT_TRUE(wrote);
  auto theirs = co_await p.server.accept_bi();
  EXPECT_TRUE(theirs);
  if (!theirs) co_return nullptr;
  uint8_t first = 0;
  auto got = co_await theirs->recv.read_exact(std::span<uint8_t>(&first, 1));
  EXPECT_TRUE(got);
  auto s = std::make_shared<StreamPair>();
  s->client = std::move(*mine);
  s->server = std::move(*theirs);
  co_return s;
}

// Runs `body(pair, stream)` over a fresh client and server endpoint with one stream open between
// them, then closes both endpoints. Nothing runs when the stream could not be opened (the
// failure is already reported).
template <typename Body>
void with_open_stream(Body body) {
  auto server = loopback_endpoint({kAlpn});
  auto client = loopback_endpoint({});
  rt::block_on([](auto server, auto client, Body body) -> asio::awaitable<void> {
    Pair p = co_await connect_pair(client, server);
    auto s = co_await open_stream(p);
    if (s) co_await body(p, s);
  }(server, client, std::move(body)));
  rt::block_on(client->close());
  rt::block_on(server->close());
}

}  // namespace p2p_test
