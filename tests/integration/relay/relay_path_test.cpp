// Endpoints of this process with kavri-relay (a child process) as their relay, all on 127.0.0.1:
// a connection dialled by relay URL alone starts on the relay path; with hole punching it moves to
// the direct path and keeps the relay path listed as its fallback. A recording relay shows what a
// relay gets to see of a transfer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fakes/recording_relay.h"
#include "p2p/endpoint.h"
#include "relay_lab.h"
#include "util/runtime.h"

namespace {

using namespace std::chrono_literals;
// The accepting endpoint registers this name and the dialling one passes it to connect, so both
// sides have to use the same constant.
constexpr const char* kAlpn = "kavri-test/1";

// Builds an endpoint with a fresh key and `relay` as its only relay; only an accepting one
// registers the ALPN. A failed bind is recorded as a test failure and returned as null, so callers
// check the pointer before using it.
std::shared_ptr<p2p::Endpoint> endpoint(bool accept, const p2p::RelayUrl& relay, bool punching) {
  auto b = p2p::Endpoint::builder();
  b.secret_key(p2p::SecretKey::generate()).bind_ipv6(false).hole_punching(punching);
  b.relay_mode(p2p::RelayMode::custom({relay}));
  if (accept) b.alpns({kAlpn});
  // Only the loopback address, so no candidate of the endpoints leaves 127.0.0.1.
  EXPECT_TRUE(b.bind_addr_v4(p2p::SocketAddr(asio::ip::make_address("127.0.0.1"), 0), 8, true));
  auto ep = b.bind();
  EXPECT_TRUE(ep) << (ep ? "" : ep.error().chain());
  return ep ? *ep : nullptr;
}

// The result points into `paths` and is null when no path is selected. Callers therefore keep the
// list in a named variable for as long as they use the pointer.
const p2p::PathInfo* selected(const p2p::PathList& paths) {
  for (const auto& p : paths) {
    if (p.selected) return &p;
  }
  return nullptr;
}

// Serves one connection and one stream. Nothing is echoed until the client has finished its
// sending side, because the whole input is read first. The endpoint is taken by value so that the
// coroutine frame shares its ownership.
asio::awaitable<void> echo_back(std::shared_ptr<p2p::Endpoint> ep) {
  auto conn = co_await ep->accept();
  if (!conn) co_return;
  auto st = co_await conn->accept_bi();
  if (!st) co_return;
  // 8 << 20 is 8 MiB, well above the 3 MiB that the largest test sends.
  auto data = co_await st->recv.read_to_end(8 << 20);
  if (!data) co_return;
  (void)co_await st->send.write_all(*data);
  (void)co_await st->send.finish();
  // Returning right after finish() would destroy the connection and stream handles while echoed
  // bytes may still be on their way.
  co_await conn->closed();
}

class RelayPath : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!relay_test::make_certificate(dir_, {"127.0.0.1"})) GTEST_SKIP() << "openssl is missing";
    // The certificate is self-signed, so it serves as its own CA. The variable outlives the test,
    // and the final 1 makes each SetUp replace the path left by the previous one.
    setenv("KAVRI_RELAY_CA_FILE", (dir_ / "cert.pem").c_str(), 1);
    relay_ = std::make_unique<relay_test::Relay>(dir_, "127.0.0.1:0");
    ASSERT_FALSE(relay_->url.empty()) << relay_->child->err();
    url_ = *p2p::RelayUrl::parse(relay_->url);
  }
  // Declared before relay_ and so destroyed after it: the relay object goes first, then the
  // directory with its certificate and key.
  test_support::TempDir dir_;
  std::unique_ptr<relay_test::Relay> relay_;
  std::optional<p2p::RelayUrl> url_;
};

TEST_F(RelayPath, RelayOnlyAndHolePunchedConnectionsCarryTheDataIntact) {
  struct Case {
    const char* name;
    bool punching;
    p2p::PathKind final_kind;
    // Counts the listed paths, selected or not: with hole punching, the direct path plus the relay
    // path make 2.
    size_t final_paths;
  } cases[] = {{"relay only", false, p2p::PathKind::Relay, 1},
               {"hole punching", true, p2p::PathKind::Direct, 2}};
  for (const auto& c : cases) {
    auto rx = endpoint(true, *url_, c.punching), tx = endpoint(false, *url_, c.punching);
    ASSERT_TRUE(rx && tx);
    // The lambda captures by reference, so `body` and the locals around it must outlive the
    // coroutine; block_on below sees to that. ASSERT macros contain a plain return, which a
    // coroutine may not use, hence EXPECT followed by co_return.
    auto body = [&]() -> asio::awaitable<void> {
      co_await rx->online();
      co_await tx->online();
      // The receiver's address names its home relay and the address the relay saw.
      auto own = rx->addr();
      EXPECT_TRUE(own.addrs.count(p2p::TransportAddr::relay(*url_))) << own.debug();
      // Gives the report up to 100 waits of 100 ms, about 10 s, to appear.
      for (int i = 0; i < 100 && !rx->net_report(); ++i) co_await rt::sleep_for(100ms);
      auto report = rx->net_report();
      EXPECT_TRUE(report) << c.name;
      if (report) {
        EXPECT_EQ(report->preferred_relay, url_) << report->debug();
        EXPECT_EQ(report->relay_latencies.size(), 1u) << report->debug();
        // Nothing translates addresses on loopback, so the address seen from outside must equal
        // the bound socket.
        EXPECT_EQ(report->global_v4, rx->bound_sockets()[0]) << report->debug();
        EXPECT_EQ(report->mapping_varies_v4, std::optional<bool>(false)) << report->debug();
      }
      auto server = rt::spawn_scoped(echo_back(rx));
      // Only the relay address is given, so the connection cannot start on a direct path.
      p2p::EndpointAddr peer{rx->id(), {p2p::TransportAddr::relay(*url_)}};
      auto conn = co_await tx->connect(peer, kAlpn);
      EXPECT_TRUE(conn) << c.name << ": " << (conn ? "" : conn.error().chain());
      if (!conn) co_return;
      auto opened = co_await conn->current_paths();
      auto first = selected(opened);
      EXPECT_TRUE(first && first->kind == p2p::PathKind::Relay) << c.name;
      auto st = co_await conn->open_bi();
      EXPECT_TRUE(st);
      if (!st) co_return;
      std::vector<uint8_t> data(3 << 20);
      // i * 131 alone repeats every 256 bytes; adding i >> 11 shifts the pattern by one every
      // 2,048 bytes. Byte 0 is 0 while byte 2048 is 1, so neighbouring 2 KiB blocks that changed
      // places would be noticed.
      for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 131 + (i >> 11));
      (void)co_await st->send.write_all(data);
      (void)co_await st->send.finish();
      auto back = co_await st->recv.read_to_end(8 << 20);
      EXPECT_TRUE(back && *back == data) << c.name;
      // Path validation of the punched path may finish after the data.
      p2p::PathList paths;
      for (int i = 0; i < 100; ++i) {
        paths = co_await conn->current_paths();
        auto s = selected(paths);
        // Both the kind and the count must match before the wait ends early. After about 10 s the
        // loop gives up and the checks below report what was last seen.
        if (s && s->kind == c.final_kind && paths.size() == c.final_paths) break;
        co_await rt::sleep_for(100ms);
      }
      auto last = selected(paths);
      EXPECT_TRUE(last && last->kind == c.final_kind) << c.name;
      EXPECT_EQ(paths.size(), c.final_paths) << c.name;
      // A failed EXPECT does not stop the test, so the size is tested again before indexing.
      if (c.punching && paths.size() == 2) {
        EXPECT_EQ(paths[0].kind, p2p::PathKind::Relay) << c.name << ": the fallback is listed";
        EXPECT_FALSE(paths[0].selected) << c.name;
      }
      conn->close(0, "done");
      co_await tx->close();
      co_await rx->close();
    };
    rt::block_on(body());
  }
}

// Repeats the echo through a relay inside this process that records what it forwards. Hole
// punching is off, so the data has to take the relay path, and the byte count at the end shows
// that the search had real traffic to look through.
TEST(RelayPrivacy, TheRelayForwardsOnlyEncryptedPackets) {
  test_support::TempDir dir;
  if (!relay_test::make_certificate(dir, {"127.0.0.1"})) GTEST_SKIP() << "openssl is missing";
  setenv("KAVRI_RELAY_CA_FILE", (dir / "cert.pem").c_str(), 1);
  fakes::RecordingRelay relay(dir / "cert.pem", dir / "key.pem");
  auto url = *p2p::RelayUrl::parse(relay.url());
  auto rx = endpoint(true, url, false), tx = endpoint(false, url, false);
  ASSERT_TRUE(rx && tx);
  const std::string marker = "kavri relay plaintext marker; ";
  // Filled with whole copies of the 30-byte marker until it holds at least 1 MiB: 34,953 copies,
  // or 1,048,590 bytes.
  std::vector<uint8_t> data;
  while (data.size() < (1 << 20)) data.insert(data.end(), marker.begin(), marker.end());
  auto body = [&]() -> asio::awaitable<void> {
    co_await rx->online();
    co_await tx->online();
    auto server = rt::spawn_scoped(echo_back(rx));
    p2p::EndpointAddr peer{rx->id(), {p2p::TransportAddr::relay(url)}};
    auto conn = co_await tx->connect(peer, kAlpn);
    EXPECT_TRUE(conn) << (conn ? "" : conn.error().chain());
    if (!conn) co_return;
    auto st = co_await conn->open_bi();
    EXPECT_TRUE(st);
    if (!st) co_return;
    (void)co_await st->send.write_all(data);
    (void)co_await st->send.finish();
    auto back = co_await st->recv.read_to_end(8 << 20);
    EXPECT_TRUE(back && *back == data);
    conn->close(0, "done");
    co_await tx->close();
    co_await rx->close();
  };
  rt::block_on(body());

  auto seen = relay.forwarded();
  size_t bytes = 0;
  // These 16 characters are "relay plaintext ". They recur every 30 bytes, so any 45 consecutive
  // bytes of the plaintext contain them whole, even when a packet boundary cuts a marker.
  const std::string probe = marker.substr(6, 16);
  for (const auto& d : seen) {
    bytes += d.size();
    ASSERT_FALSE(d.empty());
    // The relay holds QUIC packets whose contents it cannot read.
    EXPECT_EQ(std::search(d.begin(), d.end(), probe.begin(), probe.end()), d.end());
  }
  // Both directions of the megabyte went through the relay.
  EXPECT_GT(bytes, 2 * data.size());
}

}  // namespace
