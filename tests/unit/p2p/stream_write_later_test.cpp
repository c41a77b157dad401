// Bytes queued without waiting: they keep their order with awaited writes, the writer can tell
// when the stream holds as much as it takes, and waiting for room ends once the peer reads.
#include <gtest/gtest.h>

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

std::vector<uint8_t> piece(size_t n, uint32_t seed) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = uint8_t((i * 7 + seed * 13) ^ (i >> 9));
  return out;
}

TEST(StreamWriteLater, KeepsOrderWithAwaitedWrites) {
  with_open_stream([](Pair&, std::shared_ptr<StreamPair> s) -> awaitable<void> {
    std::vector<uint8_t> expected;
    for (uint32_t k = 0; k < 300; ++k) {
      // Small control-sized messages, with now and then a large awaited write between them.
      std::vector<uint8_t> bytes = piece(k % 50 == 7 ? 200000 : 16, k);
      expected.insert(expected.end(), bytes.begin(), bytes.end());
      if (k % 50 == 7) {
        auto wrote = co_await s->server.send.write_all(bytes);
        EXPECT_TRUE(wrote) << wrote.error().chain();
      } else {
        s->server.send.write_later(std::move(bytes));
      }
    }
    auto finished = co_await s->server.send.finish();
    EXPECT_TRUE(finished) << finished.error().chain();
    auto got = co_await s->client.recv.read_to_end(expected.size() + 1);
    EXPECT_TRUE(got) << got.error().chain();
    if (got) {
      EXPECT_TRUE(*got == expected) << got->size() << " of " << expected.size();
    }
  });
}

// A peer that reads nothing: queued bytes pile up until the stream is full, waiting for room then
// waits, and it ends once the peer reads again.
TEST(StreamWriteLater, FullBacklogWaitsUntilThePeerReads) {
  with_open_stream([](Pair&, std::shared_ptr<StreamPair> s) -> awaitable<void> {
    auto ex = co_await asio::this_coro::executor;
    uint64_t queued = 0;
    // More than the peer's window and the send buffer together (8 MiB each), so the backlog stays
    // full: a backlog that is full only for now empties as far as the peer's window as the bytes
    // in flight are acknowledged.
    constexpr uint64_t kBeyondWindowAndBuffer = 24u << 20;
    for (int round = 0;
         round < 4000 && (queued < kBeyondWindowAndBuffer || !s->server.send.backlog_full());
         ++round) {
      for (int i = 0; i < 16; ++i) {
        s->server.send.write_later(piece(16384, uint32_t(i)));
        queued += 16384;
      }
      asio::steady_timer pause(ex, 1ms);
      co_await pause.async_wait(asio::use_awaitable);
    }
    EXPECT_TRUE(s->server.send.backlog_full()) << queued;

    asio::steady_timer limit(ex, 300ms);
    auto early = co_await (s->server.send.wait_for_room() || limit.async_wait(asio::use_awaitable));
    EXPECT_EQ(early.index(), 1u) << "room while the peer reads nothing";

    // The peer reads everything; the wait ends.
    auto drain = [](std::shared_ptr<StreamPair> s, uint64_t total) -> awaitable<uint64_t> {
      std::vector<uint8_t> buf(1 << 20);
      uint64_t got = 0;
      while (got < total) {
        auto n = co_await s->client.recv.read(buf);
        if (!n || *n == 0) break;
        got += *n;
      }
      co_return got;
    };
    auto [room, drained] = co_await (s->server.send.wait_for_room() && drain(s, queued));
    EXPECT_TRUE(room) << room.error().chain();
    EXPECT_EQ(drained, queued);
    EXPECT_FALSE(s->server.send.backlog_full());
  });
}

// A stream that can no longer take bytes drops what is queued later, and the next awaited write
// reports why.
TEST(StreamWriteLater, AfterTheEndTheNextAwaitedWriteFails) {
  with_open_stream([](Pair&, std::shared_ptr<StreamPair> s) -> awaitable<void> {
    const uint8_t word[] = {'O', 'K', 'A', 'Y'};
    auto ended = co_await s->server.send.write_all_and_finish(word);
    EXPECT_TRUE(ended) << ended.error().chain();
    s->server.send.write_later(piece(16, 1));
    auto again = co_await s->server.send.write_all(word);
    EXPECT_FALSE(again);
    auto got = co_await s->client.recv.read_to_end(64);
    EXPECT_TRUE(got) << got.error().chain();
    if (got) {
      EXPECT_EQ(std::string(got->begin(), got->end()), "OKAY");
    }
  });
}

}  // namespace
