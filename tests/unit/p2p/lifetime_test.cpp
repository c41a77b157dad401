// Waits on connections and streams while the connection ends, the waiting task is cancelled, or
// the endpoint goes away: every wait must end, and nothing may touch state that is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "p2p/endpoint.h"
#include "unit/p2p/loopback.h"
#include "util/runtime.h"

namespace {

using asio::awaitable;
using namespace asio::experimental::awaitable_operators;
using p2p_test::connect_pair;
using p2p_test::kAlpn;
using p2p_test::loopback_endpoint;
using p2p_test::open_stream;
using p2p_test::Pair;
using p2p_test::StreamPair;

// How a task waiting on the connection ended.
struct Outcome {
  std::atomic<bool> waiting{false};
  std::atomic<bool> returned{false};
  std::atomic<bool> threw{false};
  bool done() const { return returned || threw; }
};

awaitable<void> await_until(std::function<bool()> ready) {
  // Generous: sanitizer builds on a loaded machine are slow, and a wait that never ends fails.
  for (int i = 0; i < 3000 && !ready(); ++i) co_await rt::sleep_for(std::chrono::milliseconds(5));
}

// The waits one side has pending while the other side closes: each raced against the close, as
// the receive code does, so the close wakes both halves of each race at once.
awaitable<void> race_read(std::shared_ptr<StreamPair> s, p2p::Connection c,
                          std::shared_ptr<Outcome> out) {
  try {
    std::vector<uint8_t> buf(4096);
    auto op = s->server.recv.read(buf);
    auto ended = c.closed();
    co_await (std::move(op) || std::move(ended));
    out->returned = true;
  } catch (...) {
    out->threw = true;
  }
}

awaitable<void> race_accept(p2p::Connection c, std::shared_ptr<Outcome> out) {
  try {
    auto op = c.accept_bi();
    auto ended = c.closed();
    co_await (std::move(op) || std::move(ended));
    out->returned = true;
  } catch (...) {
    out->threw = true;
  }
}

awaitable<void> race_write(std::shared_ptr<StreamPair> s, p2p::Connection c,
                           std::shared_ptr<Outcome> out) {
  try {
    // Far more than the send buffer takes, so the write waits for credit.
    std::vector<uint8_t> big(32u << 20, 0x5a);
    auto op = s->server.send.write_all(big);
    auto ended = c.closed();
    co_await (std::move(op) || std::move(ended));
    out->returned = true;
  } catch (...) {
    out->threw = true;
  }
}

TEST(EndpointLifetime, PeerCloseEndsWaitsRacedAgainstTheClose) {
  auto server = loopback_endpoint({kAlpn});
  auto client = loopback_endpoint({});
  // The fault was a race between threads; enough rounds give it its chance.
  for (int round = 0; round < 20; ++round) {
    rt::block_on([](auto server, auto client) -> awaitable<void> {
      auto p = co_await connect_pair(client, server);
      auto s = co_await open_stream(p);
      if (!s) co_return;
      auto read = std::make_shared<Outcome>();
      auto accept = std::make_shared<Outcome>();
      auto write = std::make_shared<Outcome>();
      rt::spawn_scoped(race_read(s, p.server, read)).detach();
      rt::spawn_scoped(race_accept(p.server, accept)).detach();
      rt::spawn_scoped(race_write(s, p.server, write)).detach();
      co_await rt::sleep_for(std::chrono::milliseconds(2));
      p.client.close(0, "done");
      co_await await_until([&] { return read->done() && accept->done() && write->done(); });
      for (const auto* o : {read.get(), accept.get(), write.get()}) {
        EXPECT_TRUE(o->returned);
        EXPECT_FALSE(o->threw);
      }
      auto why = co_await p.server.closed();
      EXPECT_EQ(why.kind, p2p::CloseError::Kind::ApplicationClosed);
      EXPECT_EQ(why.reason, "done");
    }(server, client));
  }
  rt::block_on(client->close());
  rt::block_on(server->close());
}

awaitable<void> wait_closed(p2p::Connection c, std::shared_ptr<Outcome> out) {
  try {
    out->waiting = true;
    co_await c.closed();
    out->returned = true;
  } catch (...) {
    out->threw = true;
  }
}

awaitable<void> wait_read(std::shared_ptr<StreamPair> s, std::shared_ptr<Outcome> out) {
  try {
    std::vector<uint8_t> buf(16);
    out->waiting = true;
    auto r = co_await s->server.recv.read(buf);
    EXPECT_FALSE(r);
    out->returned = true;
  } catch (...) {
    out->threw = true;
  }
}

TEST(EndpointLifetime, AbortedWaitsEndAndLeaveTheConnectionUsable) {
  auto server = loopback_endpoint({kAlpn});
  auto client = loopback_endpoint({});
  rt::block_on([](auto server, auto client) -> awaitable<void> {
    auto p = co_await connect_pair(client, server);
    auto s = co_await open_stream(p);
    if (!s) co_return;
    for (int round = 0; round < 20; ++round) {
      auto closed = std::make_shared<Outcome>();
      auto read = std::make_shared<Outcome>();
      auto closed_task = rt::spawn_scoped(wait_closed(p.server, closed));
      auto read_task = rt::spawn_scoped(wait_read(s, read));
      // Aborting a task that has not reached its wait yet is a different matter (asio throws at
      // its next wait); this is about aborting the wait itself.
      co_await await_until([&] { return closed->waiting && read->waiting; });
      co_await rt::sleep_for(std::chrono::milliseconds(50));
      closed_task.abort();
      read_task.abort();
      co_await await_until([&] { return closed_task.finished() && read_task.finished(); });
      EXPECT_TRUE(closed_task.finished()) << "round " << round;
      EXPECT_TRUE(read_task.finished()) << "round " << round;
      EXPECT_TRUE(closed->returned) << "round " << round;
      EXPECT_TRUE(read->returned) << "round " << round;
    }
    EXPECT_FALSE(p.server.close_reason().has_value());
    // A cancelled read lost nothing: the bytes sent afterwards arrive in order.
    const uint8_t more[] = {'a', 'b', 'c'};
    auto wrote = co_await s->client.send.write_all(more);
    EXPECT_TRUE(wrote);
    auto finished = co_await s->client.send.finish();
    EXPECT_TRUE(finished);
    auto rest = co_await s->server.recv.read_to_end(16);
    EXPECT_EQ(rest ? std::string(rest->begin(), rest->end()) : rest.error().chain(), "abc");
    p.client.close(0, "done");
    auto why = co_await p.server.closed();
    EXPECT_EQ(why.reason, "done");
  }(server, client));
  rt::block_on(client->close());
  rt::block_on(server->close());
}

TEST(EndpointLifetime, DroppedEndpointEndsTheWaitsOfItsConnections) {
  auto server = loopback_endpoint({kAlpn});
  auto client = loopback_endpoint({});
  auto closed = std::make_shared<Outcome>();
  auto read = std::make_shared<Outcome>();
  auto accept = std::make_shared<Outcome>();
  rt::block_on(
      [](auto& server, auto client, auto closed, auto read, auto accept) -> awaitable<void> {
        auto p = co_await connect_pair(client, server);
        auto s = co_await open_stream(p);
        if (!s) co_return;
        auto t1 = rt::spawn_scoped(wait_closed(p.server, closed));
        auto t2 = rt::spawn_scoped(wait_read(s, read));
        auto t3 = rt::spawn_scoped(race_accept(p.server, accept));
        co_await rt::sleep_for(std::chrono::milliseconds(2));
        // The last reference goes while the connection and its stream are in use.
        server.reset();
        co_await await_until([&] { return closed->done() && read->done() && accept->done(); });
        EXPECT_TRUE(closed->returned);
        EXPECT_TRUE(read->returned);
        EXPECT_TRUE(accept->returned);
        auto mine = co_await p.server.closed();
        EXPECT_EQ(mine.kind, p2p::CloseError::Kind::LocallyClosed);
        // The handles outlive the endpoint: using them fails cleanly.
        auto opened = co_await p.server.open_bi();
        EXPECT_FALSE(opened);
        const uint8_t byte[] = {1};
        auto wrote = co_await s->server.send.write_all(byte);
        EXPECT_FALSE(wrote);
        p.server.close(1, "late");
        // The peer hears of it.
        auto theirs = co_await p.client.closed();
        EXPECT_EQ(theirs.kind, p2p::CloseError::Kind::ApplicationClosed);
        EXPECT_EQ(theirs.reason, "endpoint closed");
      }(server, client, closed, read, accept));
  // The dialling side goes too, with its connection and stream handles already dropped.
  client.reset();
}

}  // namespace
