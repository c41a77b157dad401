// Peer control signals between two real endpoints on 127.0.0.1: the three-step handshake with the
// listener, retries against a peer that mishandles or ignores it, and what the listener prints for
// streams that are not proper signals.
#include "service/peer_signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "core/p2p_stream.h"
#include "p2p/endpoint.h"
#include "support.h"

namespace {

using namespace service_test;
using asio::awaitable;
using service::PeerSignalKind;

constexpr const char* kAlpn = "kavri-zori/0";

std::shared_ptr<p2p::Endpoint> loopback_endpoint() {
  auto b = p2p::Endpoint::builder();
  b.secret_key(p2p::SecretKey::generate()).alpns({kAlpn}).bind_ipv6(false);
  EXPECT_TRUE(b.bind_addr_v4(p2p::SocketAddr(asio::ip::make_address("127.0.0.1"), 0), 8, true));
  auto ep = b.bind();
  EXPECT_TRUE(ep) << ep.error().chain();
  return *ep;
}

// One connection between two endpoints: `dialer` opened it, `acceptor` accepted it.
struct Pair {
  std::shared_ptr<p2p::Endpoint> a = loopback_endpoint();
  std::shared_ptr<p2p::Endpoint> b = loopback_endpoint();
  std::optional<p2p::Connection> dialer;
  std::optional<p2p::Connection> acceptor;

  Pair() {
    p2p::EndpointAddr addr{b->id(), {}};
    addr.add_ip(b->bound_sockets().front());
    auto connect = [&]() -> awaitable<void> {
      auto accept = [&]() -> awaitable<void> {
        auto c = co_await b->accept();
        if (c) acceptor = std::move(*c);
      };
      auto accepting = rt::spawn_scoped(accept());
      auto c = co_await a->connect(addr, kAlpn);
      EXPECT_TRUE(c) << c.error().chain();
      if (c) dialer = std::move(*c);
      // The accepting task runs on a strand of its own: its end, not `acceptor`, is what this
      // coroutine may read without a race.
      for (int i = 0; i < 500 && !accepting.finished(); ++i)
        co_await rt::sleep_for(std::chrono::milliseconds(10));
    };
    rt::block_on(connect());
    EXPECT_TRUE(dialer && acceptor);
  }
};

std::vector<uint8_t> u64_bytes(uint64_t v) {
  std::vector<uint8_t> b(8);
  for (int i = 7; i >= 0; --i, v >>= 8) b[size_t(i)] = uint8_t(v);
  return b;
}

std::vector<uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

std::vector<uint8_t> signal_bytes(uint8_t kind, uint64_t id, std::string_view reason,
                                  std::string_view magic = "KNS1") {
  auto out = bytes(magic);
  out.push_back(kind);
  auto idb = u64_bytes(id);
  out.insert(out.end(), idb.begin(), idb.end());
  out.push_back(uint8_t(reason.size() >> 8));
  out.push_back(uint8_t(reason.size()));
  out.insert(out.end(), reason.begin(), reason.end());
  return out;
}

std::vector<uint8_t> word_and_id(std::string_view word, uint64_t id) {
  auto out = bytes(word);
  auto idb = u64_bytes(id);
  out.insert(out.end(), idb.begin(), idb.end());
  return out;
}

// Plays the signal sender's side of one stream by hand; returns what the listener answered.
awaitable<std::vector<uint8_t>> hand_signal(p2p::Connection c, std::vector<uint8_t> head,
                                            bool commit) {
  auto st = co_await c.open_bi();
  EXPECT_TRUE(st);
  if (!st) co_return std::vector<uint8_t>{};
  engine::P2pSendHalf out(std::move(st->send));
  engine::P2pRecvHalf in(std::move(st->recv));
  EXPECT_TRUE(co_await out.write_all(head));
  std::vector<uint8_t> answer(12);
  auto ack = co_await in.read_exact(answer);
  if (!ack) co_return std::vector<uint8_t>{};
  if (commit) {
    uint64_t id = 0;
    for (int i = 4; i < 12; ++i) id = id << 8 | answer[size_t(i)];
    EXPECT_TRUE(co_await out.write_all(word_and_id("COM1", id)));
    std::vector<uint8_t> receipt(12);
    if (co_await in.read_exact(receipt))
      answer.insert(answer.end(), receipt.begin(), receipt.end());
  }
  co_return answer;
}

std::vector<std::string> matching(const std::vector<std::string>& lines, const std::string& part) {
  std::vector<std::string> out;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
               [&](const std::string& l) { return l.find(part) != std::string::npos; });
  return out;
}

// Waits until the tap has seen a line holding `part`.
bool wait_line(LogTap& tap, const std::string& part) {
  for (int i = 0; i < 500; ++i) {
    if (!matching(tap.lines(), part).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(PeerSignal, ListenerPrintsEachKindOnce) {
  struct Case {
    PeerSignalKind kind;
    std::string reason;
    std::string line;
  } cases[] = {
      {PeerSignalKind::SenderCancelled, "sender canceled the transfer",
       "TRANSFER_CANCELLED_BY_SENDER"},
      {PeerSignalKind::SenderFailed, "disk\nfull",
       "TRANSFER_FAILED_BY_PEER: sender: disk\\u{000A}full"},
      {PeerSignalKind::SenderFailed, "", "TRANSFER_FAILED_BY_PEER: sender: "},
      {PeerSignalKind::ReceiverCancelled, "x", "TRANSFER_CANCELLED_BY_RECEIVER"},
      {PeerSignalKind::ReceiverFailed, std::string(600, 'r'),
       "TRANSFER_FAILED_BY_PEER: receiver: " + std::string(512, 'r')},
  };
  Pair pair;
  LogTap tap;
  auto listener = service::spawn_peer_signal_listener(*pair.acceptor);
  for (const auto& c : cases) {
    rt::block_on(service::send_peer_signal(*pair.dialer, c.kind, c.reason));
    ASSERT_TRUE(wait_line(tap, c.line)) << c.line;
  }
  auto lines = tap.lines();
  std::vector<std::string> printed = matching(lines, "TRANSFER_");
  std::vector<std::string> expected;
  for (const auto& c : cases) expected.push_back(c.line);
  EXPECT_EQ(printed, expected);
  auto acks = matching(lines, "peer signal acknowledged: ");
  ASSERT_EQ(acks.size(), 5u);
  EXPECT_NE(acks[0].find("peer signal acknowledged: SenderCancelled (id="), std::string::npos);
  EXPECT_NE(acks[0].find(", attempt=1)"), std::string::npos) << acks[0];
  listener.abort();
}

TEST(PeerSignal, ARepeatedIdIsConfirmedAgainButPrintedOnce) {
  Pair pair;
  LogTap tap;
  auto listener = service::spawn_peer_signal_listener(*pair.acceptor);
  for (int i = 0; i < 2; ++i) {
    auto answer = rt::block_on(hand_signal(*pair.dialer, signal_bytes(1, 77, "again"), true));
    auto expected = word_and_id("ACK1", 77);
    auto receipt = word_and_id("RCVD", 77);
    expected.insert(expected.end(), receipt.begin(), receipt.end());
    EXPECT_EQ(answer, expected) << "delivery " << i;
  }
  ASSERT_TRUE(wait_line(tap, "TRANSFER_CANCELLED_BY_SENDER"));
  // A proper signal after the repeat shows the listener is done with the repeated one.
  rt::block_on(service::send_peer_signal(*pair.dialer, PeerSignalKind::ReceiverCancelled, ""));
  ASSERT_TRUE(wait_line(tap, "TRANSFER_CANCELLED_BY_RECEIVER"));
  EXPECT_EQ(matching(tap.lines(), "TRANSFER_CANCELLED_BY_SENDER").size(), 1u);
  listener.abort();
}

// Keeps a runtime thread busy in slices of a few milliseconds until `busy` goes false.
awaitable<void> hog(std::shared_ptr<std::atomic<bool>> busy) {
  while (busy->load()) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
    while (std::chrono::steady_clock::now() < until) {
    }
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
  }
}

// The peer may close the connection as soon as it holds the receipt, and this side's program may
// end with that close, so the line is out before the receipt. The runtime is kept busy, as on a
// loaded machine, and the signal sender runs apart from it, so it reads the receipt at once.
TEST(PeerSignal, TheLineIsPrintedBeforeTheReceiptGoesOut) {
  Pair pair;
  LogTap tap;
  auto listener = service::spawn_peer_signal_listener(*pair.acceptor);
  auto busy = std::make_shared<std::atomic<bool>>(true);
  for (unsigned i = 0; i < 2 * std::max(2u, std::thread::hardware_concurrency()); ++i) {
    rt::spawn_scoped(hog(busy)).detach();
  }
  asio::io_context apart;
  for (uint64_t id = 1; id <= 20; ++id) {
    std::vector<uint8_t> answer;
    asio::co_spawn(apart, hand_signal(*pair.dialer, signal_bytes(3, id, ""), true),
                   [&answer](std::exception_ptr, std::vector<uint8_t> got) { answer = got; });
    apart.restart();
    apart.run();
    ASSERT_EQ(answer.size(), 24u) << "signal " << id;
    EXPECT_EQ(matching(tap.lines(), "TRANSFER_CANCELLED_BY_RECEIVER").size(), id)
        << "signal " << id;
  }
  busy->store(false);
  listener.abort();
}

TEST(PeerSignal, ListenerReportsBadStreamsAndKeepsListening) {
  struct Case {
    std::vector<uint8_t> head;
    std::string line;  // empty: nothing is printed
  } cases[] = {
      {signal_bytes(0, 5, ""), "invalid peer signal: invalid peer signal kind 0"},
      {signal_bytes(5, 5, ""), "invalid peer signal: invalid peer signal kind 5"},
      {signal_bytes(1, 5, std::string(513, 'a')),
       "invalid peer signal: peer signal reason is too long (513 bytes)"},
      {signal_bytes(1, 5, "", "KAVX"), "unexpected peer control stream header: \"KAVX\""},
  };
  Pair pair;
  LogTap tap;
  auto listener = service::spawn_peer_signal_listener(*pair.acceptor);
  for (const auto& c : cases) {
    auto answer = rt::block_on(hand_signal(*pair.dialer, c.head, false));
    EXPECT_TRUE(answer.empty()) << c.line;
    EXPECT_TRUE(wait_line(tap, c.line)) << c.line;
  }
  // A commit with another id is refused, so no line is printed for it.
  auto sneaky = [&]() -> awaitable<void> {
    auto st = co_await pair.dialer->open_bi();
    engine::P2pSendHalf out(std::move(st->send));
    engine::P2pRecvHalf in(std::move(st->recv));
    EXPECT_TRUE(co_await out.write_all(signal_bytes(2, 9, "lost")));
    std::vector<uint8_t> ack(12);
    EXPECT_TRUE(co_await in.read_exact(ack));
    EXPECT_TRUE(co_await out.write_all(word_and_id("COM1", 10)));
    std::vector<uint8_t> more(1);
    EXPECT_FALSE(co_await in.read_exact(more));
  };
  rt::block_on(sneaky());
  EXPECT_TRUE(wait_line(tap, "invalid peer signal: peer signal commit did not match request 9"));
  rt::block_on(service::send_peer_signal(*pair.dialer, PeerSignalKind::SenderFailed, "still"));
  EXPECT_TRUE(wait_line(tap, "TRANSFER_FAILED_BY_PEER: sender: still"));
  EXPECT_TRUE(matching(tap.lines(), "TRANSFER_FAILED_BY_PEER: sender: lost").empty());
  listener.abort();
}

// The peer's side of a signal stream, answering each attempt as `answer` says.
awaitable<void> scripted_peer(p2p::Connection c,
                              std::function<uint64_t(int attempt, uint64_t id)> ack_id,
                              std::shared_ptr<std::vector<uint64_t>> ids) {
  for (int attempt = 1;; ++attempt) {
    auto st = co_await c.accept_bi();
    if (!st) co_return;
    engine::P2pSendHalf out(std::move(st->send));
    engine::P2pRecvHalf in(std::move(st->recv));
    std::vector<uint8_t> head(4 + 1 + 8 + 2);
    if (!co_await in.read_exact(head)) co_return;
    uint64_t id = 0;
    for (int i = 5; i < 13; ++i) id = id << 8 | head[size_t(i)];
    ids->push_back(id);
    std::vector<uint8_t> reason(size_t(head[13]) << 8 | head[14]);
    if (!co_await in.read_exact(reason)) co_return;
    co_await out.write_all(word_and_id("ACK1", ack_id(attempt, id)));
    std::vector<uint8_t> commit(12);
    if (!co_await in.read_exact(commit)) continue;
    co_await out.write_all(word_and_id("RCVD", id));
    co_await out.finish();
  }
}

TEST(PeerSignal, AMismatchedAcknowledgementIsRetriedWithTheSameId) {
  Pair pair;
  LogTap tap;
  auto ids = std::make_shared<std::vector<uint64_t>>();
  auto peer = rt::spawn_scoped(scripted_peer(
      *pair.acceptor, [](int attempt, uint64_t id) { return attempt == 1 ? id + 1 : id; }, ids));
  rt::block_on(service::send_peer_signal(*pair.dialer, PeerSignalKind::SenderCancelled, "c"));
  ASSERT_EQ(ids->size(), 2u);
  EXPECT_EQ((*ids)[0], (*ids)[1]);
  auto lines = tap.lines();
  auto failed = matching(lines, "peer signal attempt ");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0],
            "peer signal attempt 1/3 failed: peer signal acknowledgement did not match "
            "request " +
                std::to_string((*ids)[0]));
  auto acked = matching(lines, "peer signal acknowledged: ");
  ASSERT_EQ(acked.size(), 1u);
  EXPECT_EQ(acked[0], "peer signal acknowledged: SenderCancelled (id=" + std::to_string((*ids)[0]) +
                          ", attempt=2)");
  peer.abort();
}

TEST(PeerSignal, ASilentPeerGetsThreeTimedOutAttempts) {
  Pair pair;  // the acceptor never accepts a stream
  LogTap tap;
  auto started = std::chrono::steady_clock::now();
  rt::block_on(service::send_peer_signal(*pair.dialer, PeerSignalKind::SenderFailed, "gone"));
  auto took = std::chrono::steady_clock::now() - started;
  auto lines = tap.lines();
  auto attempts = matching(lines, "peer signal ");
  ASSERT_EQ(attempts.size(), 4u);
  EXPECT_EQ(attempts[0], "peer signal attempt 1/3 timed out");
  EXPECT_EQ(attempts[1], "peer signal attempt 2/3 timed out");
  EXPECT_EQ(attempts[2], "peer signal attempt 3/3 timed out");
  EXPECT_EQ(attempts[3].rfind("WARNING: peer signal was not acknowledged: SenderFailed (id=", 0),
            0u)
      << attempts[3];
  // Three 2 s limits and the pauses of 150, 300 and 450 ms at the least.
  EXPECT_GE(took, std::chrono::milliseconds(6900));
}

}  // namespace
