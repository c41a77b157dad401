// Two endpoints in one process on 127.0.0.1: handshake with pinned ids, streams, closes.
#include "p2p/endpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "support/threads.h"
#include "unit/p2p/loopback.h"
#include "util/runtime.h"

namespace {

using asio::awaitable;

using p2p_test::kAlpn;
using p2p_test::loopback_addr;
using p2p_test::loopback_endpoint;

// Echoes each stream reversed.
awaitable<void> echo_reversed(p2p::BiStream st) {
  // Reversing needs the whole stream, so nothing is sent back until the peer finishes its sending
  // side. The limit of 1 MiB is above the 300000 bytes of the largest stream used here.
  auto data = co_await st.recv.read_to_end(1 << 20);
  EXPECT_TRUE(data);
  if (!data) co_return;
  std::reverse(data->begin(), data->end());
  EXPECT_TRUE(co_await st.send.write_all(*data));
  EXPECT_TRUE(co_await st.send.finish());
}

// Accepts one connection, serves two streams at once and reports the dialler's close.
awaitable<void> serve_two_streams(std::shared_ptr<p2p::Endpoint> server, p2p::EndpointId client_id,
                                  std::shared_ptr<std::optional<p2p::CloseError>> seen) {
  auto conn = co_await server->accept();
  EXPECT_TRUE(conn.has_value());
  if (!conn) co_return;
  EXPECT_EQ(conn->remote_id(), client_id);
  EXPECT_EQ(conn->side(), p2p::Side::Server);
  for (int i = 0; i < 2; ++i) {
    auto s = co_await conn->accept_bi();
    // The text after << is evaluated only when the check fails, so error() is not called on a good
    // result.
    EXPECT_TRUE(s) << s.error().chain();
    if (!s) co_return;
    // Each echo runs as a task of its own, so the second stream is accepted while the first may
    // still be in progress.
    rt::spawn_scoped(echo_reversed(std::move(*s))).detach();
  }
  *seen = co_await conn->closed();
}

awaitable<void> round_trip(p2p::Connection c, size_t size, uint8_t seed) {
  auto s = co_await c.open_bi();
  EXPECT_TRUE(s);
  if (!s) co_return;
  std::vector<uint8_t> data(size);
  // The seed sets the streams apart: seed 1 gives 1, 8, 15 and seed 2 gives 2, 9, 16, so bytes
  // delivered to the wrong stream show up.
  for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i * 7 + seed);
  EXPECT_TRUE(co_await s->send.write_all(data));
  // Must come before the read below: the echo answers only after it has seen the end of this
  // stream, so without it both sides would wait for each other.
  EXPECT_TRUE(co_await s->send.finish());
  auto back = co_await s->recv.read_to_end(1 << 20);
  EXPECT_TRUE(back);
  if (!back) co_return;
  std::reverse(data.begin(), data.end());
  EXPECT_EQ(*back, data);
}

awaitable<void> dial_and_exchange(std::shared_ptr<p2p::Endpoint> client,
                                  std::shared_ptr<p2p::Endpoint> server) {
  auto conn = co_await client->connect(loopback_addr(*server), kAlpn);
  EXPECT_TRUE(conn) << conn.error().chain();
  if (!conn) co_return;
  EXPECT_EQ(conn->remote_id(), server->id());
  EXPECT_EQ(conn->alpn(), kAlpn);
  auto paths = conn->paths();
  EXPECT_EQ(paths.size(), 1u);
  for (const auto& p : paths) {
    EXPECT_TRUE(p.selected);
    EXPECT_EQ(p.kind, p2p::PathKind::Direct);
  }
  using namespace asio::experimental::awaitable_operators;
  // Runs both round trips at the same time and resumes when both are over, so the close below
  // cannot cut off an echo.
  co_await (round_trip(*conn, 300000, 1) && round_trip(*conn, 5000, 2));
  conn->close(0, "done");
  // The side that closes sees its own close as LocallyClosed, without the reason in the text; the
  // server's task gets the reason and the test checks it there.
  auto mine = co_await conn->closed();
  EXPECT_EQ(mine.kind, p2p::CloseError::Kind::LocallyClosed);
  EXPECT_EQ(mine.to_string().find("done"), std::string::npos);
}

TEST(Endpoint, ConnectsWithPinnedIdsAndCarriesStreamsBothWays) {
  auto server = loopback_endpoint({kAlpn});
  auto client = loopback_endpoint({});
  auto seen = std::make_shared<std::optional<p2p::CloseError>>();
  // The pointers are passed as parameters rather than captured, so the coroutine's frame holds
  // them for as long as it runs.
  rt::block_on([](auto server, auto client, auto seen) -> awaitable<void> {
    auto accept_task = rt::spawn_scoped(serve_two_streams(server, client->id(), seen));
    co_await dial_and_exchange(client, server);
    // Gives the server's task up to 400 * 5 ms, about 2 s, to record the dialler's close before
    // the endpoints themselves are closed.
    for (int i = 0; i < 400 && !accept_task.finished(); ++i)
      co_await rt::sleep_for(std::chrono::milliseconds(5));
    co_await client->close();
    co_await server->close();
  }(server, client, seen));
  // Stays empty if the server's task gave up early or did not end in time, so this must hold
  // before the reads below.
  ASSERT_TRUE(seen->has_value());
  EXPECT_EQ((*seen)->kind, p2p::CloseError::Kind::ApplicationClosed);
  EXPECT_EQ((*seen)->reason, "done");
  EXPECT_NE((*seen)->to_string().find("done"), std::string::npos);
}

std::set<std::string> thread_ids() {
  std::set<std::string> ids;
  // Ids rather than names, as several threads can share a name.
  for (const auto& [id, name] : test_support::threads_by_id()) ids.insert(id);
  return ids;
}

// The threads that started since `before` was taken.
std::vector<std::string> threads_since(const std::set<std::string>& before) {
  std::vector<std::string> started;
  for (const auto& id : thread_ids()) {
    if (!before.contains(id)) started.push_back(id);
  }
  return started;
}

// Waits up to ten seconds for the threads in `started` to end; returns how many are left.
size_t threads_left_of(const std::vector<std::string>& started) {
  // Takes a fresh snapshot at each call and counts only the ids in `started`, so unrelated threads
  // that come or go make no difference.
  auto left = [&] {
    auto now = thread_ids();
    return size_t(std::count_if(started.begin(), started.end(),
                                [&](const std::string& id) { return now.contains(id); }));
  };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (left() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Counts once more after the loop, so a thread that ended during the last sleep is not reported
  // as left.
  return left();
}

// Each endpoint's loop has a thread of its own; closing and dropping the endpoints ends and joins
// them all, connection or not. (Threads of earlier tests may still be ending meanwhile.)
TEST(Endpoint, ClosedAndDroppedEndpointsLeaveNoThread) {
  // Started before the snapshot, so that the runtime's own threads count as already there and not
  // as threads of the endpoints.
  rt::Runtime::get().start();
  const auto before = thread_ids();
  std::vector<std::string> started;
  {
    auto server = loopback_endpoint({kAlpn});
    auto client = loopback_endpoint({});
    // Takes no part in any connection, to cover an endpoint that is closed without having had one.
    auto idle = loopback_endpoint({});
    started = threads_since(before);
    EXPECT_EQ(started.size(), 3u);
    auto seen = std::make_shared<std::optional<p2p::CloseError>>();
    rt::block_on([](auto server, auto client, auto idle, auto seen) -> awaitable<void> {
      auto accept_task = rt::spawn_scoped(serve_two_streams(server, client->id(), seen));
      co_await dial_and_exchange(client, server);
      for (int i = 0; i < 400 && !accept_task.finished(); ++i)
        co_await rt::sleep_for(std::chrono::milliseconds(5));
      co_await client->close();
      co_await server->close();
      co_await idle->close();
    }(server, client, idle, seen));
  }
  // Checked after the block above, where the test's own pointers to the endpoints are gone; inside
  // it they would still keep the endpoints alive.
  EXPECT_EQ(threads_left_of(started), 0u);
}

// A connection still waiting in the accept queue when its endpoint closes is let go with the
// endpoint: it holds the endpoint, so kept in the queue it would keep the endpoint's thread for
// good.
TEST(Endpoint, ConnectionsNeverAcceptedLeaveNoThread) {
  rt::Runtime::get().start();
  const auto before = thread_ids();
  std::vector<std::string> started;
  {
    auto server = loopback_endpoint({kAlpn});
    auto client = loopback_endpoint({});
    started = threads_since(before);
    EXPECT_EQ(started.size(), 2u);
    rt::block_on([](auto server, auto client) -> awaitable<void> {
      // Nobody accepts: the handshake goes on once the admission wait has passed.
      auto conn = co_await client->connect(loopback_addr(*server), kAlpn);
      EXPECT_TRUE(conn) << conn.error().chain();
      // The dial succeeds although the server's side never took the connection, which is what
      // leaves it in the accept queue.
      if (conn) conn->close(0, "done");
      co_await client->close();
      co_await server->close();
    }(server, client));
  }
  EXPECT_EQ(threads_left_of(started), 0u);
}

TEST(Endpoint, DialFailuresAreClearAndQuick) {
  struct Case {
    const char* name;
    bool wrong_id;
    std::string alpn;
    std::string expected_text;
  };
  const Case cases[] = {
      {"wrong id", true, kAlpn, "does not match the expected id"},
      {"wrong alpn", false, "other/9", "no_application_protocol"},
  };
  auto server = loopback_endpoint({kAlpn});
  auto client = loopback_endpoint({});
  // Both rows use the same two endpoints, so the second dial also shows that they still work after
  // a failed one.
  for (const auto& c : cases) {
    // Built anew for each row, so the false id of the first row does not carry over to the second.
    auto target = loopback_addr(*server);
    // The address stays right and only the id is false: the server is reached but cannot prove
    // that it holds this key.
    if (c.wrong_id) target.id = p2p::SecretKey::generate().public_key();
    auto started = std::chrono::steady_clock::now();
    auto r = rt::block_on(client->connect(target, c.alpn));
    ASSERT_FALSE(r) << c.name;
    EXPECT_NE(r.error().chain().find(c.expected_text), std::string::npos)
        << c.name << ": " << r.error().chain();
    // The bound tells a dial that was turned down from one that merely ran into a time limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << c.name;
  }
  rt::block_on(client->close());
  rt::block_on(server->close());
}

}  // namespace

namespace {

// Reads with read_available only, waiting in between, until `want` bytes or the end.
awaitable<std::string> read_without_waiting(p2p::RecvStream& recv, size_t want) {
  std::string out;
  std::vector<uint8_t> buf(64);
  bool ended = false;
  // May return more than `want`, since one read takes up to the 64 bytes of the buffer.
  while (out.size() < want && !ended) {
    auto got = co_await recv.read_available(buf);
    EXPECT_TRUE(got);
    if (!got) break;
    // No value means that nothing is there yet, unlike 0, which is the end; taking it for the end
    // would cut the text short.
    if (!*got) {
      co_await recv.wait_readable();
      continue;
    }
    ended = **got == 0;
    out.append(reinterpret_cast<const char*>(buf.data()), **got);
  }
  co_return out;
}

// What the server side saw, in order: its task adds, the dialling task counts and reads.
class Seen {
 public:
  void add(std::string what) {
    // The adding and the reading task may run on different threads, so each access takes the lock.
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(what));
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return seen_.size();
  }
  // Returns a copy made under the lock, which later additions cannot change.
  std::vector<std::string> all() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> seen_;
};

// The server side: what is there comes at once, nothing is taken while the sender waits, and the
// end is seen as 0.
awaitable<void> serve_read_available(std::shared_ptr<p2p::Endpoint> server,
                                     std::shared_ptr<Seen> seen) {
  auto conn = co_await server->accept();
  EXPECT_TRUE(conn.has_value());
  if (!conn) co_return;
  auto s = co_await conn->accept_bi();
  EXPECT_TRUE(s);
  if (!s) co_return;
  seen->add(co_await read_without_waiting(s->recv, 2));
  std::vector<uint8_t> spare(8);
  // The dialler sends nothing more until it has read "go", so at this point the stream is open and
  // empty and the read must give no value.
  auto idle = co_await s->recv.read_available(spare);
  EXPECT_TRUE(idle);
  seen->add(idle && !*idle ? "nothing" : "something");
  const std::string go = "go";
  EXPECT_TRUE(co_await s->send.write_all(
      std::span(reinterpret_cast<const uint8_t*>(go.data()), go.size())));
  // SIZE_MAX is out of reach, so only the end of the stream or an error stops this read.
  seen->add(co_await read_without_waiting(s->recv, SIZE_MAX));
  // Keeps this side's connection in scope until the dialler has closed it.
  co_await conn->closed();
}

}  // namespace

// The two sides take turns: the dialler sends "ab", the server reads it, finds nothing more and
// answers "go", and only then does the dialler send "cdef" and finish. Without the "go" the later
// bytes could arrive before the empty read, and the result would depend on timing.
TEST(Endpoint, ReadAvailableNeverWaitsAndTakesOnlyWhatIsThere) {
  auto server = loopback_endpoint({kAlpn});
  auto client = loopback_endpoint({});
  auto seen = std::make_shared<Seen>();
  rt::block_on([](auto server, auto client, auto seen) -> awaitable<void> {
    auto accept_task = rt::spawn_scoped(serve_read_available(server, seen));
    auto conn = co_await client->connect(loopback_addr(*server), kAlpn);
    EXPECT_TRUE(conn) << conn.error().chain();
    if (!conn) co_return;
    auto s = co_await conn->open_bi();
    EXPECT_TRUE(s);
    if (!s) co_return;
    const std::string first = "ab", second = "cdef";
    EXPECT_TRUE(co_await s->send.write_all(
        std::span(reinterpret_cast<const uint8_t*>(first.data()), first.size())));
    std::vector<uint8_t> go(2);
    // Holds back the second part until the server has done its empty read.
    EXPECT_TRUE(co_await s->recv.read_exact(go));
    EXPECT_TRUE(co_await s->send.write_all(
        std::span(reinterpret_cast<const uint8_t*>(second.data()), second.size())));
    EXPECT_TRUE(co_await s->send.finish());
    // Waits for the server's third entry before closing, as a close could overtake "cdef" while it
    // is still on its way.
    for (int i = 0; i < 400 && seen->size() < 3; ++i)
      co_await rt::sleep_for(std::chrono::milliseconds(5));
    conn->close(0, "done");
    for (int i = 0; i < 400 && !accept_task.finished(); ++i)
      co_await rt::sleep_for(std::chrono::milliseconds(5));
    co_await client->close();
    co_await server->close();
  }(server, client, seen));
  EXPECT_EQ(seen->all(), (std::vector<std::string>{"ab", "nothing", "cdef"}));
}
