// Awaited writes of large pieces, as a file body is sent: they hold the writer back while the peer
// reads nothing, go on once it reads again, keep every byte in order, and a peer that stops the
// stream makes a write fail within a bounded number of bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "p2p/endpoint.h"
#include "unit/p2p/loopback.h"
#include "util/runtime.h"

namespace {

using asio::awaitable;
using namespace asio::experimental::awaitable_operators;
using namespace std::chrono_literals;
using p2p_test::Pair;
using p2p_test::StreamPair;
using p2p_test::with_open_stream;

uint8_t byte_at(uint64_t i) {
  return uint8_t((i * 131) ^ (i >> 11) ^ (i >> 23));
}

std::vector<uint8_t> pattern(uint64_t from, size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = byte_at(from + i);
  return out;
}

struct Writer {
  std::atomic<uint64_t> written{0};
  std::atomic<bool> done{false};
  std::string failure;
};

awaitable<void> write_pieces(std::shared_ptr<StreamPair> s, std::shared_ptr<Writer> w,
                             uint64_t total, size_t piece) {
  uint64_t at = 0;
  while (at < total) {
    const size_t n = size_t(std::min<uint64_t>(piece, total - at));
    std::vector<uint8_t> bytes = pattern(at, n);
    auto wrote = co_await s->server.send.write_all(bytes);
    if (!wrote) {
      w->failure = wrote.error().chain();
      break;
    }
    at += n;
    w->written = at;
  }
  if (w->failure.empty()) {
    auto finished = co_await s->server.send.finish();
    if (!finished) w->failure = finished.error().chain();
  }
  w->done = true;
}

awaitable<void> settle(asio::any_io_executor ex, std::chrono::milliseconds d) {
  asio::steady_timer t(ex, d);
  co_await t.async_wait(asio::use_awaitable);
}

// Piece sizes below, at and above the stream's own 64 KiB chunks, and one that does not divide
// the send buffer, so that writes land exactly on and straddle its limit.
class StreamBackpressure : public ::testing::TestWithParam<size_t> {};

// While the peer reads nothing the writer can have handed over no more than the peer's stream
// window and the send buffer hold, however long it is left to run; once the peer reads, the
// writer that was held back goes on to the end and every byte arrives in order. The total is
// three times what window and buffer hold, so the writer must be held back and resume.
TEST_P(StreamBackpressure, WriterWaitsWhileThePeerReadsNothingAndEveryByteArrivesInOrder) {
  const size_t piece = GetParam();
  with_open_stream([piece](Pair&, std::shared_ptr<StreamPair> s) -> awaitable<void> {
    auto ex = co_await asio::this_coro::executor;
    // The peer's stream window and the send buffer are 8 MiB each.
    constexpr uint64_t kWindowAndBuffer = 16u << 20;
    constexpr uint64_t kTotal = 3 * kWindowAndBuffer;
    auto w = std::make_shared<Writer>();
    asio::co_spawn(ex, write_pieces(s, w, kTotal, piece), asio::detached);

    // A writer held back stops with close to the peer's window and the send buffer in flight and
    // queued; one that is never held back fails the bound below, one that stops early fails here
    // instead of the test waiting for ever.
    constexpr uint64_t kHeldAtLeast = 12u << 20;
    for (int i = 0; i < 6000 && w->written < kHeldAtLeast && !w->done; ++i)
      co_await settle(ex, 10ms);
    EXPECT_GE(w->written.load(), kHeldAtLeast) << w->failure;
    const uint64_t held = w->written;
    EXPECT_FALSE(w->done) << w->failure;
    EXPECT_LE(held, kWindowAndBuffer + piece) << "the writer ran past the buffer's limit";

    // The peer reads it all; the writer goes on to the end and every byte is the one written.
    std::vector<uint8_t> buf(300000);
    uint64_t got = 0;
    uint64_t wrong = 0;
    for (;;) {
      auto n = co_await s->client.recv.read(buf);
      EXPECT_TRUE(n) << n.error().chain();
      if (!n || *n == 0) break;
      for (size_t i = 0; i < *n; ++i) {
        if (buf[i] != byte_at(got + i)) ++wrong;
      }
      got += *n;
    }
    EXPECT_EQ(got, kTotal);
    EXPECT_EQ(wrong, 0u);
    // The end arrived after the last write: the writer is past its finish or about to be.
    for (int i = 0; i < 6000 && !w->done; ++i) co_await settle(ex, 10ms);
    EXPECT_TRUE(w->done);
    EXPECT_EQ(w->failure, "");
  });
}

INSTANTIATE_TEST_SUITE_P(Pieces, StreamBackpressure,
                         ::testing::Values(size_t(1000), size_t(65536), size_t(262144),
                                           size_t(1000003)));

// A peer that stops the stream while a writer keeps writing: a write fails soon after, well before
// the writer could have sent the whole body, instead of every write passing with its bytes lost.
TEST(StreamBackpressureStop, AWriteFailsOnceThePeerStopsTheStream) {
  with_open_stream([](Pair&, std::shared_ptr<StreamPair> s) -> awaitable<void> {
    auto ex = co_await asio::this_coro::executor;
    std::vector<uint8_t> first(262144);
    auto wrote = co_await s->server.send.write_all(first);
    EXPECT_TRUE(wrote) << wrote.error().chain();
    s->client.recv.stop(7);

    // Whenever the stop reaches the writer, the peer's window and the send buffer bound what the
    // writer got rid of before a write failed.
    auto w = std::make_shared<Writer>();
    constexpr uint64_t kTotal = 1u << 30;
    asio::co_spawn(ex, write_pieces(s, w, kTotal, 262144), asio::detached);
    for (int i = 0; i < 6000 && !w->done; ++i) co_await settle(ex, 10ms);
    EXPECT_TRUE(w->done) << "writes still pass " << w->written.load() << " bytes after the stop";
    EXPECT_NE(w->failure, "");
    EXPECT_LE(w->written.load(), uint64_t(16u << 20));
  });
}

// Readers that take part of what was sent and then stop their stream, many times over one
// connection: the credit of every byte read goes back to the sender, or the connection's window
// would shrink with each stream until a later stream could carry nothing.
TEST(StreamBackpressureStop, CreditOfStoppedStreamsComesBack) {
  with_open_stream([](Pair& p, std::shared_ptr<StreamPair>) -> awaitable<void> {
    // 100 streams of 300 KiB read: more than the connection's 24 MiB window together.
    for (int k = 0; k < 100; ++k) {
      auto mine = co_await p.client.open_bi();
      EXPECT_TRUE(mine);
      if (!mine) co_return;
      std::vector<uint8_t> bytes = pattern(0, 1u << 20);
      auto wrote = co_await mine->send.write_all_and_finish(bytes);
      EXPECT_TRUE(wrote) << wrote.error().chain();
      auto theirs = co_await p.server.accept_bi();
      EXPECT_TRUE(theirs);
      if (!theirs) co_return;
      // Everything has arrived once the peer acknowledged it, so that no read below waits (a
      // wait returns credit anyway).
      auto acknowledged = co_await mine->send.wait_acknowledged();
      EXPECT_TRUE(acknowledged) << acknowledged.error().chain();
      std::vector<uint8_t> part(300u << 10);
      size_t have = 0;
      while (have < part.size()) {
        // A connection out of credit stalls: fail instead of waiting for ever.
        asio::steady_timer limit(co_await asio::this_coro::executor, 30s);
        auto ready =
            co_await (theirs->recv.wait_readable() || limit.async_wait(asio::use_awaitable));
        EXPECT_EQ(ready.index(), 0u) << "stream " << k << " stalled after " << have << " bytes";
        if (ready.index() != 0) co_return;
        auto n = co_await theirs->recv.read(std::span<uint8_t>(part).subspan(have));
        EXPECT_TRUE(n) << "stream " << k << ": " << n.error().chain();
        if (!n || *n == 0) co_return;
        have += *n;
      }
      EXPECT_TRUE(part == pattern(0, part.size())) << k;
      theirs->recv.stop(3);
      mine->send.reset(3);
    }
  });
}

}  // namespace
