// kavri-relay as a child process on 127.0.0.1, spoken to with the relay protocol from this
// process: key proof, forwarding between two proven clients, lookups and address probes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "p2p/relay_link.h"
#include "p2p/relay_proto.h"
#include "relay_lab.h"

namespace {

using namespace std::chrono_literals;
using p2p::relay::FrameType;
using p2p::relay::Link;

// What a client holds once the relay has sent its challenge: the open link, the nonce to sign and
// the UDP ports to probe. Having a Session does not mean that the key was proven.
struct Session {
  std::shared_ptr<Link> link;
  std::vector<uint8_t> nonce;
  std::vector<uint16_t> probe_ports;
};

uint16_t port_of(const std::string& url) {
  return uint16_t(std::stoi(url.substr(url.rfind(':') + 1)));
}

// TLS to the relay and its challenge; the key proof is left to the caller.
asio::awaitable<util::Result<Session>> open_session(uint16_t port) {
  auto ex = co_await asio::this_coro::executor;
  asio::ip::tcp::socket socket(ex);
  // With use_tuple a failed connect comes back as an error code instead of an exception, so it can
  // be turned into a Result.
  auto [ec] = co_await socket.async_connect(
      asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), rt::use_tuple);
  if (ec) co_return util::fail("connect: " + ec.message());
  auto creds = p2p::relay::TlsCredentials::client();
  if (!creds) co_return util::fail(creds.error());
  Session s{std::make_shared<Link>(std::move(socket), *creds, 1 << 20), {}, {}};
  auto hs = s.link->handshake_client("127.0.0.1");
  KZ_CO_TRY_VOID(co_await std::move(hs));
  auto read = s.link->read_frame();
  KZ_CO_TRY(auto challenge, co_await std::move(read));
  // The payload is 32 bytes of nonce followed by two ports of 2 bytes each, 36 in all. The fixed
  // offsets below rely on this check.
  if (challenge.type != FrameType::Challenge || challenge.payload.size() != 36)
    co_return util::fail("no challenge");
  s.nonce.assign(challenge.payload.begin(), challenge.payload.begin() + 32);
  // Ports arrive with the high byte first: 0x1F 0x90 becomes 0x1F90, which is 8080.
  for (size_t i = 32; i < 36; i += 2)
    s.probe_ports.push_back(uint16_t(challenge.payload[i] << 8 | challenge.payload[i + 1]));
  co_return s;
}

// Opens a session and then signs the relay's nonce, sending the public key followed by the
// signature. Any answer other than AuthOk is an error, so a returned session can forward and look
// up.
asio::awaitable<util::Result<Session>> proven_session(uint16_t port, const p2p::SecretKey& key) {
  auto open = open_session(port);
  KZ_CO_TRY(auto s, co_await std::move(open));
  auto sig = p2p::relay::sign_proof(key, s.nonce);
  s.link->send(FrameType::Auth, key.public_key().bytes(), sig);
  auto read = s.link->read_frame();
  KZ_CO_TRY(auto answer, co_await std::move(read));
  if (answer.type != FrameType::AuthOk) co_return util::fail("not accepted");
  co_return s;
}

// The links of a test share one thread, as an endpoint's links share its strand.
void run(asio::awaitable<void> body) {
  // Handlers run only inside run_one_for below, on the calling thread, so the coroutine and its
  // links need no locking among themselves.
  asio::io_context io(1);
  bool done = false;
  asio::co_spawn(io, std::move(body), [&](std::exception_ptr) { done = true; });
  // Each turn of the loop waits at most 100 ms for a handler, so the deadline is checked even
  // while the relay stays silent.
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!done && std::chrono::steady_clock::now() < deadline) io.run_one_for(100ms);
  EXPECT_TRUE(done) << "the exchange with the relay did not finish within 30 s";
}

// Each test gets its own relay process, so checks on the child's whole output see only the
// connections of that test.
class RelayServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!relay_test::make_certificate(dir_, {"127.0.0.1"})) GTEST_SKIP() << "openssl is missing";
    setenv("KAVRI_RELAY_CA_FILE", (dir_ / "cert.pem").c_str(), 1);
    // Port 0 lets the system choose a free port; the real one is read from the URL that the child
    // announces.
    relay_ = std::make_unique<relay_test::Relay>(dir_, "127.0.0.1:0");
    ASSERT_FALSE(relay_->url.empty()) << relay_->child->out() << relay_->child->err();
    port_ = port_of(relay_->url);
  }
  test_support::TempDir dir_;
  std::unique_ptr<relay_test::Relay> relay_;
  uint16_t port_ = 0;
};

TEST_F(RelayServer, ForwardsOpaqueDatagramsBetweenProvenClientsAndAnswersLookups) {
  auto a_key = p2p::SecretKey::generate(), b_key = p2p::SecretKey::generate();
  auto body = [&]() -> asio::awaitable<void> {
    auto open_a = proven_session(port_, a_key);
    auto a = co_await std::move(open_a);
    auto open_b = proven_session(port_, b_key);
    auto b = co_await std::move(open_b);
    EXPECT_TRUE(a && b);
    // EXPECT records a failure but goes on, and ASSERT cannot be used in a coroutine, so the
    // sessions are tested again before they are dereferenced.
    if (!a || !b) co_return;
    std::vector<uint8_t> addrs;
    // The one address that b announces is what the lookup further down must list.
    p2p::relay::append_addrs(addrs, {*p2p::parse_socket_addr("127.0.0.1:4567")});
    b->link->send(FrameType::Addrs, addrs);

    // The zero and 0xff bytes would expose any handling of the payload as text.
    std::vector<uint8_t> datagram = {0x41, 0x42, 0x43, 0x00, 0xff};
    a->link->send(FrameType::Send, b_key.public_key().bytes(), datagram);
    auto read_b = b->link->read_frame();
    auto got = co_await std::move(read_b);
    EXPECT_TRUE(got);
    if (!got) co_return;
    EXPECT_EQ(got->type, FrameType::Recv);
    // A Send frame starts with the id of the destination, while the Recv frame it turns into
    // starts with the id of the sender. The datagram follows from byte 32 and must be unchanged.
    EXPECT_EQ(p2p::relay::id_from(got->payload), a_key.public_key());
    EXPECT_EQ(std::vector<uint8_t>(got->payload.begin() + 32, got->payload.end()), datagram);

    struct Case {
      p2p::EndpointId id;
      // The second id belongs to a key generated on the spot that never connected.
      bool found;
    } cases[] = {{b_key.public_key(), true}, {p2p::SecretKey::generate().public_key(), false}};
    for (const auto& c : cases) {
      a->link->send(FrameType::Lookup, c.id.bytes());
      auto read_a = a->link->read_frame();
      auto reply = co_await std::move(read_a);
      EXPECT_TRUE(reply && reply->type == FrameType::LookupReply);
      if (!reply) co_return;
      // Byte 32 tells whether the id was found and the address list starts at byte 33. For an
      // unknown id the list must still parse, with no entries.
      EXPECT_EQ(reply->payload[32], c.found ? 1 : 0);
      auto listed = p2p::relay::parse_addrs(std::span(reply->payload).subspan(33));
      EXPECT_TRUE(listed);
      if (!listed) co_return;
      EXPECT_EQ(listed->size(), c.found ? 1u : 0u);
    }
    a->link->close();
    b->link->close();
  };
  run(body());
}

// Each case must get a Refused frame and then a failing read, which shows that the relay ended the
// connection. The child's log is checked once after both cases.
TEST_F(RelayServer, RefusesClientsThatCannotProveTheirKey) {
  auto victim = p2p::SecretKey::generate(), other = p2p::SecretKey::generate();
  struct Case {
    const char* name;
    bool send_auth;
    bool sign_with_other;  // claims the victim's id with another key's signature
  } cases[] = {{"signature of another key", true, true}, {"no proof at all", false, false}};
  for (const auto& c : cases) {
    auto body = [&]() -> asio::awaitable<void> {
      auto open = open_session(port_);
      auto s = co_await std::move(open);
      EXPECT_TRUE(s) << c.name;
      if (!s) co_return;
      if (c.send_auth) {
        // The nonce is the right one and the id is the victim's; only the signing key differs, so
        // nothing but the signature check can refuse it.
        auto sig = p2p::relay::sign_proof(c.sign_with_other ? other : victim, s->nonce);
        s->link->send(FrameType::Auth, victim.public_key().bytes(), sig);
      } else {
        // Sends a forwarding frame where the proof is expected.
        s->link->send(FrameType::Send, victim.public_key().bytes(), std::vector<uint8_t>{1, 2});
      }
      auto read = s->link->read_frame();
      auto answer = co_await std::move(read);
      EXPECT_TRUE(answer && answer->type == FrameType::Refused) << c.name;
      auto next = s->link->read_frame();
      auto after = co_await std::move(next);
      EXPECT_FALSE(after) << c.name << ": the relay kept a refused connection";
      s->link->close();
    };
    run(body());
  }
  // The log line reaches this process separately from the frames, so it is waited for. The check
  // after it covers both cases, as they share one relay.
  EXPECT_TRUE(relay_->child->wait_for_output("refused 127.0.0.1:", 5s)) << relay_->child->out();
  EXPECT_EQ(relay_->child->out().find("connected from"), std::string::npos) << relay_->child->out();
}

// Only the challenge is needed here, since it carries the probe ports; no key is proven. The link
// stays open while the probes run.
TEST_F(RelayServer, ProbePortsReportTheObservedAddress) {
  auto body = [&]() -> asio::awaitable<void> {
    auto open = open_session(port_);
    auto s = co_await std::move(open);
    EXPECT_TRUE(s);
    if (!s) co_return;
    auto ex = co_await asio::this_coro::executor;
    // The system picks this socket's port, and that port is what the relay has to report back.
    asio::ip::udp::socket udp(ex, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    for (uint16_t port : s->probe_ports) {
      asio::ip::udp::endpoint to(asio::ip::make_address("127.0.0.1"), port);
      // An unpadded request is too small to be answered; the padded one is.
      for (size_t size : {size_t(21), size_t(48)}) {
        // Every request has a new transaction id, so a reply to an earlier probe would not match.
        p2p::relay::UdpMessage req{p2p::relay::UdpKind::ProbeRequest, p2p::relay::new_txid(),
                                   std::nullopt, std::nullopt};
        auto bytes = p2p::relay::encode_udp(req);
        bytes.resize(size, 0);
        udp.send_to(asio::buffer(bytes), to);
        std::array<uint8_t, 256> buf;
        asio::ip::udp::endpoint from;
        asio::steady_timer limit(ex, 2s);
        // Cancelling the receive ends an unanswered wait with an error after 2 s. When the timer
        // is cancelled instead, `e` is set and the socket is left alone, so the next receive is
        // not disturbed.
        limit.async_wait([&](asio::error_code e) {
          if (!e) udp.cancel();
        });
        auto [ec, n] = co_await udp.async_receive_from(asio::buffer(buf), from, rt::use_tuple);
        limit.cancel();
        if (size < 48) {
          // For the short request the timeout is the expected result. It costs 2 s per port, about
          // 4 s of the 30 s that run() allows.
          EXPECT_TRUE(ec) << "answered an unpadded probe";
          continue;
        }
        EXPECT_FALSE(ec) << ec.message();
        if (ec) continue;
        auto reply = p2p::relay::decode_udp(std::span(buf.data(), n));
        EXPECT_TRUE(reply && reply->observed);
        if (!reply || !reply->observed) co_return;
        EXPECT_EQ(reply->txid, req.txid);
        EXPECT_EQ(p2p::to_string(*reply->observed),
                  "127.0.0.1:" + std::to_string(udp.local_endpoint().port()));
      }
    }
    s->link->close();
  };
  run(body());
}

}  // namespace
