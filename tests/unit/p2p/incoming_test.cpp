// Incoming connections before their handshake: the accepting side learns the remote address at
// once, hears of handshakes that fail, can refuse a connection so that its handshake never
// completes, and the plain accept passes over the failed ones.
#include <gtest/gtest.h>

#include "loopback.h"

namespace {

using namespace p2p_test;

// WrongAlpn and WrongKey change what the dialler asks for; Refused changes only what the accepting
// side does.
enum class Dial { Good, WrongAlpn, WrongKey, Refused };

struct HandshakeOutcome {
  // Both results start as failures, so a step that was not reached is told apart by its text;
  // after a refusal `accepted` keeps this first value.
  util::Result<p2p::Connection> dialled = util::fail("not dialled");
  util::Result<p2p::Connection> accepted = util::fail("not accepted");
  std::optional<p2p::TransportAddr> remote;
};

asio::awaitable<HandshakeOutcome> dial_once(std::shared_ptr<p2p::Endpoint> client,
                                            std::shared_ptr<p2p::Endpoint> server, Dial how) {
  p2p::EndpointAddr to = loopback_addr(*server);
  std::string alpn = kAlpn;
  if (how == Dial::WrongAlpn) alpn = "kavri-test/other";
  if (how == Dial::WrongKey) to.id = p2p::SecretKey::generate().public_key();
  // Captures nothing and writes to `out` by reference, which is valid because dial_once owns `out`
  // and waits for this coroutine before returning it.
  auto accept = [](std::shared_ptr<p2p::Endpoint> server, Dial how,
                   HandshakeOutcome& out) -> asio::awaitable<void> {
    auto incoming = co_await server->accept_incoming();
    if (!incoming) co_return;
    // Read before the refusal or the handshake, so the address is known in all four cases.
    out.remote = incoming->remote_addr();
    if (how == Dial::Refused) {
      incoming->refuse();
      co_return;
    }
    out.accepted = co_await incoming->handshake();
  };
  HandshakeOutcome out;
  using namespace asio::experimental::awaitable_operators;
  auto dialling = client->connect(to, alpn);
  auto accepting = accept(server, how, out);
  // Both halves run together, as each needs the other to move on. A dial that fails comes back as
  // a value, not as an exception, so the accepting half is still waited for and not cancelled.
  // That half returns nothing, so the combined result is the dial's alone.
  out.dialled = co_await (std::move(dialling) && std::move(accepting));
  co_return out;
}

TEST(Incoming, HandshakesThatFailOrAreRefusedReachTheAcceptingSide) {
  struct Case {
    const char* name;
    Dial how;
    bool completes;
    std::string accept_error;  // what the accepting side's handshake failed with
    std::string dial_error;    // part of the dialling side's error
  } cases[] = {
      {"good", Dial::Good, true, "", ""},
      {"wrong protocol", Dial::WrongAlpn, false, "handshake failed: TLS alert",
       "no_application_protocol"},
      {"dialler expects another key", Dial::WrongKey, false,
       "peer closed the connection with transport error", "does not match the expected id"},
      {"refused", Dial::Refused, false, "", "transport error 0x2"},
  };
  // One server takes all the rows, so each failure must leave it able to accept the next client.
  auto server = loopback_endpoint({kAlpn});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = loopback_endpoint({});
    auto out = rt::block_on(dial_once(client, server, c.how));
    ASSERT_TRUE(out.remote);
    ASSERT_TRUE(out.remote->ip_addr());
    // Over loopback nothing rewrites addresses, so the server sees exactly the address the
    // client's socket is bound to.
    EXPECT_EQ(*out.remote->ip_addr(), client->bound_sockets().front());
    EXPECT_EQ(bool(out.dialled), c.completes);
    if (!c.completes) {
      EXPECT_NE(out.dialled.error().chain().find(c.dial_error), std::string::npos)
          << out.dialled.error().chain();
    }
    // The accepting side started no handshake here, so there is no outcome of one to check.
    if (c.how == Dial::Refused) continue;
    // ASSERT, since the branches below read the value or the error and each needs the matching
    // outcome.
    ASSERT_EQ(bool(out.accepted), c.completes);
    if (c.completes) {
      EXPECT_EQ(out.accepted->remote_id(), client->id());
    } else {
      // rfind from position 0 gives 0 only if the text starts with the expected one; the dialler's
      // error above may contain its part anywhere.
      EXPECT_EQ(out.accepted.error().chain().rfind(c.accept_error, 0), 0u)
          << out.accepted.error().chain();
    }
    rt::block_on(client->close());
  }
  rt::block_on(server->close());
}

TEST(Incoming, PlainAcceptPassesOverFailedHandshakes) {
  auto server = loopback_endpoint({kAlpn});
  auto client = loopback_endpoint({});
  auto run = [](std::shared_ptr<p2p::Endpoint> client,
                std::shared_ptr<p2p::Endpoint> server) -> asio::awaitable<void> {
    // Fails before anyone accepts, so the accept below starts with a failed attempt behind it and
    // must still return the good connection.
    auto wrong = co_await client->connect(loopback_addr(*server), "kavri-test/other");
    EXPECT_FALSE(wrong);
    using namespace asio::experimental::awaitable_operators;
    // Accepted while it is dialled, so the handshake does not wait out the admission time.
    const p2p::EndpointAddr to = loopback_addr(*server);
    auto dial = client->connect(to, kAlpn);
    auto accept = server->accept();
    // Both sides return a value, so the combined wait gives a pair, in the order of the operands.
    auto [good, accepted] = co_await (std::move(dial) && std::move(accept));
    EXPECT_TRUE(good) << good.error().chain();
    EXPECT_TRUE(accepted);
    if (accepted) {
      EXPECT_EQ(accepted->remote_id(), client->id());
    }
  };
  rt::block_on(run(client, server));
  rt::block_on(client->close());
  rt::block_on(server->close());
}

}  // namespace
