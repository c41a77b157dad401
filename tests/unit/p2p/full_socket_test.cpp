// Transfers through sending sockets that fill up. The endpoints live on the loopback interface of a
// network namespace of this test's own, behind a rate-limited queue, and the test shrinks their
// sockets' send buffers: the datagrams wait in the queue charged to the socket, so the sender
// meets a full socket (EAGAIN) again and again, holds its batch back and stops writing, and goes
// on once there is room. Every byte of every stream must arrive in order.
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/netns.h"
#include "unit/p2p/loopback.h"

namespace {

using asio::awaitable;
using namespace asio::experimental::awaitable_operators;
using p2p_test::Pair;

// Runs `work` on a thread inside the network namespace `ns_fd`, or in a new one when it is -1;
// returns the namespace's descriptor (a new one only when asked for a new namespace).
template <typename F>
int in_namespace(int ns_fd, F work) {
  int made = -1;
  std::thread t([&] {
    if (ns_fd < 0) {
      if (::unshare(CLONE_NEWNET) != 0) return;
      made = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    } else if (::setns(ns_fd, CLONE_NEWNET) != 0) {
      return;
    }
    work();
  });
  t.join();
  return made;
}

// The namespace's count of UDP sends refused for a full socket buffer.
uint64_t sndbuf_errors() {
  std::ifstream in("/proc/thread-self/net/snmp");
  std::string names, values, line;
  while (std::getline(in, line)) {
    if (line.rfind("Udp: ", 0) != 0) continue;
    if (names.empty()) {
      names = line;
    } else {
      values = line;
      break;
    }
  }
  std::istringstream n(names), v(values);
  std::string name, value;
  while (n >> name && v >> value) {
    if (name == "SndbufErrors") return std::stoull(value);
  }
  return 0;
}

// Shrinks the send buffer of this process's UDP socket bound to `port` on 127.0.0.1 (called in
// the socket's namespace, where no other socket has that address).
bool shrink_send_buffer(uint16_t port, int bytes) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = std::stoi(entry.path().filename().string());
    sockaddr_in sin{};
    socklen_t len = sizeof(sin);
    int type = 0;
    socklen_t tlen = sizeof(type);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len) != 0 ||
        sin.sin_family != AF_INET || ntohs(sin.sin_port) != port)
      continue;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &tlen) != 0 || type != SOCK_DGRAM) continue;
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes)) == 0;
  }
  return false;
}

uint8_t byte_at(uint64_t stream, uint64_t i) {
  return uint8_t((i * 131) ^ (i >> 11) ^ (i >> 23) ^ (stream * 29));
}

awaitable<void> write_stream(p2p::Connection conn, uint64_t index, uint64_t total,
                             std::shared_ptr<std::string> failure) {
  auto s = co_await conn.open_bi();
  if (!s) {
    *failure = s.error().chain();
    co_return;
  }
  std::vector<uint8_t> piece(256 << 10);
  for (uint64_t at = 0; at < total; at += piece.size()) {
    for (size_t i = 0; i < piece.size(); ++i) piece[i] = byte_at(index, at + i);
    auto wrote = co_await s->send.write_all(piece);
    if (!wrote) {
      *failure = wrote.error().chain();
      co_return;
    }
  }
  auto finished = co_await s->send.finish();
  if (!finished) *failure = finished.error().chain();
}

struct Received {
  uint64_t bytes = 0;
  uint64_t wrong = 0;
  std::string failure;
};

// Reads one stream to its end; the stream's index is its first byte's pattern.
awaitable<void> read_stream(p2p::Connection conn, std::shared_ptr<std::vector<Received>> got) {
  auto s = co_await conn.accept_bi();
  if (!s) co_return;
  std::vector<uint8_t> buf(300000);
  std::optional<uint64_t> index;
  Received r;
  for (;;) {
    auto n = co_await s->recv.read(buf);
    if (!n) {
      r.failure = n.error().chain();
      break;
    }
    if (*n == 0) break;
    if (!index) {
      for (uint64_t i = 0; i < got->size(); ++i) {
        if (byte_at(i, 0) == buf[0] && byte_at(i, 1) == buf[1]) index = i;
      }
    }
    for (size_t i = 0; i < *n; ++i) {
      if (!index || buf[i] != byte_at(*index, r.bytes + i)) ++r.wrong;
    }
    r.bytes += *n;
  }
  if (index) (*got)[*index] = r;
}

// Streams at once from the client, each of this many bytes: together far more than the send
// buffer the test leaves the socket and than the queue holds.
struct Load {
  const char* name;
  uint64_t streams;
  uint64_t bytes;
};

TEST(FullSocket, EveryByteArrivesInOrderThroughASocketThatKeepsFilling) {
  if (auto why = netns::impossible({"tc"}); !why.empty()) GTEST_SKIP() << why;
  const Load loads[] = {{"one stream", 1, 8u << 20}, {"three streams", 3, 3u << 20}};
  for (const auto& load : loads) {
    SCOPED_TRACE(load.name);
    std::shared_ptr<p2p::Endpoint> server, client;
    std::string why;
    uint64_t errors_before = 0;
    const int ns = in_namespace(-1, [&] {
      // Slow enough that even an instrumented build's sender outruns the queue.
      if (!netns::ok("ip link set lo mtu 1500 up", why) ||
          !netns::ok("tc qdisc add dev lo root tbf rate 100mbit burst 4kb latency 100ms", why))
        return;
      server = p2p_test::loopback_endpoint({p2p_test::kAlpn});
      client = p2p_test::loopback_endpoint({});
      if (!server || !client) return;
      for (const auto& ep : {server, client}) {
        if (!shrink_send_buffer(ep->bound_sockets().front().port(), 4096))
          why = "no UDP socket of the endpoint found to shrink";
      }
      errors_before = sndbuf_errors();
    });
    ASSERT_GE(ns, 0) << "no network namespace of our own";
    ASSERT_TRUE(why.empty() && server && client) << why;

    auto failure = std::make_shared<std::string>();
    auto got = std::make_shared<std::vector<Received>>(load.streams);
    rt::block_on([](auto server, auto client, Load load, auto failure,
                    auto got) -> awaitable<void> {
      Pair p = co_await p2p_test::connect_pair(client, server);
      if (p.client == p2p::Connection() || p.server == p2p::Connection()) co_return;
      auto ex = co_await asio::this_coro::executor;
      std::vector<rt::TaskHandle> tasks;
      for (uint64_t i = 0; i < load.streams; ++i) {
        tasks.push_back(rt::spawn_scoped(write_stream(p.client, i, load.bytes, failure)));
        tasks.push_back(rt::spawn_scoped(read_stream(p.server, got)));
      }
      for (int i = 0; i < 6000; ++i) {
        bool all = std::all_of(tasks.begin(), tasks.end(), [](auto& t) { return t.finished(); });
        if (all) break;
        asio::steady_timer t(ex, std::chrono::milliseconds(10));
        co_await t.async_wait(asio::use_awaitable);
      }
      p.client.close(0, "done");
    }(server, client, load, failure, got));

    EXPECT_EQ(*failure, "");
    for (uint64_t i = 0; i < load.streams; ++i) {
      EXPECT_EQ((*got)[i].bytes, load.bytes) << "stream " << i << ": " << (*got)[i].failure;
      EXPECT_EQ((*got)[i].wrong, 0u) << "stream " << i;
    }
    uint64_t errors_after = 0;
    in_namespace(ns, [&] { errors_after = sndbuf_errors(); });
    EXPECT_GT(errors_after, errors_before) << "the sending socket never filled";
    rt::block_on(client->close());
    rt::block_on(server->close());
    ::close(ns);
  }
}

}  // namespace
