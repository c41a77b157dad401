// How stream operations end when the peer closes the connection or stops the stream: the owner of
// an operation the close failed reads the close reason at once, and a stream's halves end apart.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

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
using p2p_test::with_open_stream;

// The server-side operation that is pending, or about to run, when the client closes.
enum class Op { Write, Read, Accept, Finish };

struct Ended {
  util::Result<void> result;
  // The connection's close reason as the operation's owner read it the moment the operation
  // returned.
  std::optional<p2p::CloseError> reason;
};

awaitable<Ended> run_op(Op op, std::shared_ptr<StreamPair> s, p2p::Connection server) {
  util::Result<void> r;
  switch (op) {
    case Op::Write: {
      // More than the send buffer and the peer's window take: it waits until the close.
      std::vector<uint8_t> big(32u << 20, 0x5a);
      r = co_await s->server.send.write_all(big);
      break;
    }
    case Op::Read: {
      std::vector<uint8_t> buf(16);
      auto n = co_await s->server.recv.read(buf);
      if (!n) r = util::fail(std::move(n.error()));
      break;
    }
    case Op::Accept: {
      auto next = co_await server.accept_bi();
      if (!next) r = util::fail(std::move(next.error()));
      break;
    }
    case Op::Finish:
      r = co_await s->server.send.finish();
      break;
  }
  Ended out{std::move(r), server.close_reason()};
  co_return out;
}

// Closes once the server's operation is under way; only the write shows that (its first bytes
// arrive), the others may as well run after the close.
awaitable<void> close_when_pending(Op op, std::shared_ptr<StreamPair> s, p2p::Connection client,
                                   std::string reason) {
  if (op == Op::Write) co_await s->client.recv.wait_readable();
  client.close(7, reason);
}

TEST(StreamClose, TheOwnerOfAnOperationThePeersCloseFailedReadsTheReasonAtOnce) {
  struct Case {
    const char* name;
    Op op;
    bool may_succeed;  // the finish can run before the close arrives
  };
  const Case cases[] = {
      {"write waiting for credit", Op::Write, false},
      {"read waiting for bytes", Op::Read, false},
      {"accept waiting for a stream", Op::Accept, false},
      {"finish racing the close", Op::Finish, true},
  };
  auto server = loopback_endpoint({kAlpn});
  auto client = loopback_endpoint({});
  for (const auto& c : cases) {
    const std::string reason = std::string("closing during ") + c.name;
    auto ended = rt::block_on(
        [](auto server, auto client, Op op, std::string reason) -> awaitable<std::optional<Ended>> {
          Pair p = co_await connect_pair(client, server);
          auto s = co_await open_stream(p);
          if (!s) co_return std::nullopt;
          auto server_op = run_op(op, s, p.server);
          auto closer = close_when_pending(op, s, p.client, reason);
          Ended e = co_await (std::move(server_op) && std::move(closer));
          co_return e;
        }(server, client, c.op, reason));
    ASSERT_TRUE(ended.has_value()) << c.name;
    if (ended->result) {
      EXPECT_TRUE(c.may_succeed) << c.name;
      continue;
    }
    ASSERT_TRUE(ended->reason.has_value()) << c.name << ": " << ended->result.error().chain();
    EXPECT_EQ(ended->reason->kind, p2p::CloseError::Kind::ApplicationClosed) << c.name;
    EXPECT_EQ(ended->reason->code, 7u) << c.name;
    EXPECT_EQ(ended->reason->reason, reason) << c.name;
    EXPECT_NE(ended->result.error().chain().find(reason), std::string::npos)
        << c.name << ": " << ended->result.error().chain();
  }
  rt::block_on(client->close());
  rt::block_on(server->close());
}

// A side that stops reading still sends: its own stop is no stop by the peer.
TEST(StreamClose, StoppingTheReceivingHalfLeavesTheSendingHalfUsable) {
  std::string got = "no stream";
  with_open_stream([&got](Pair&, std::shared_ptr<StreamPair> s) -> awaitable<void> {
    s->client.recv.stop(0);
    const uint8_t more[] = {'a', 'b', 'c'};
    auto wrote = co_await s->client.send.write_all(more);
    if (!wrote) {
      got = "write: " + wrote.error().chain();
      co_return;
    }
    auto finished = co_await s->client.send.finish();
    if (!finished) {
      got = "finish: " + finished.error().chain();
      co_return;
    }
    auto rest = co_await s->server.recv.read_to_end(16);
    got = rest ? std::string(rest->begin(), rest->end()) : "read: " + rest.error().chain();
  });
  EXPECT_EQ(got, "abc");
}

// A last message the peer answers by closing: bytes and end are queued in one step, whose result
// is settled before the peer can react.
TEST(StreamClose, LastBytesAndTheEndGoTogether) {
  with_open_stream([](Pair& p, std::shared_ptr<StreamPair> s) -> awaitable<void> {
    const uint8_t word[] = {'O', 'K', 'A', 'Y'};
    auto sent = co_await s->server.send.write_all_and_finish(word);
    EXPECT_TRUE(sent) << sent.error().chain();
    uint8_t got[4] = {};
    auto read = co_await s->client.recv.read_exact(got);
    EXPECT_TRUE(read) << read.error().chain();
    EXPECT_EQ(std::string(got, got + 4), "OKAY");
    uint8_t after = 0;
    auto end = co_await s->client.recv.read(std::span<uint8_t>(&after, 1));
    EXPECT_EQ(end ? *end : 1u, 0u);
    p.client.close(0, "done");
    auto why = co_await p.server.closed();
    EXPECT_EQ(why.kind, p2p::CloseError::Kind::ApplicationClosed);
    EXPECT_EQ(why.reason, "done");
  });
}

}  // namespace
