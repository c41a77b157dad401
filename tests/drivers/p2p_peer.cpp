// Test driver: one side of a peer-to-peer session on this machine, built on the engine's endpoint
// set-up. "listen" prints a loopback-only ticket and serves one connection (echoing every stream
// reversed); "dial TICKET" connects, runs two streams at once and closes with "done"; "bind" only
// binds and reports the port.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/output.h"
#include "core/ticket.h"
#include "engine/close_reasons.h"
#include "engine/endpoint_setup.h"
#include "util/runtime.h"

namespace {

using asio::awaitable;

struct Options {
  std::string mode;
  std::string ticket;
  std::string alpn = std::string(engine::kTransferAlpn);
  uint16_t bind_port = 0;
  engine::RelayChoice relay;
  // Size of the first stream's payload. dial gives the second stream a third of it, so the default
  // 200000 is paired with 66666.
  size_t bytes = 200000;
};

// Flushes after each line because piped output is buffered in blocks: a test waiting for the
// TICKET line would otherwise not see it while this process waits for a peer.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Port of the first IPv4 socket, or 0 when the endpoint has none.
uint16_t v4_port(const p2p::Endpoint& ep) {
  for (const auto& s : ep.bound_sockets()) {
    if (s.address().is_v4()) return s.port();
  }
  return 0;
}

// Takes the stream by value because the task is detached and outlives the loop turn that accepted
// it. The reply starts only after the peer has finished its side, as the last byte goes back
// first. Input is capped at 64 << 20 = 67108864 bytes.
awaitable<void> echo_reversed(p2p::BiStream st) {
  auto data = co_await st.recv.read_to_end(64 << 20);
  if (!data) co_return;
  std::reverse(data->begin(), data->end());
  (void)co_await st.send.write_all(*data);
  (void)co_await st.send.finish();
}

awaitable<int> listen(Options o) {
  engine::EndpointSetup setup{o.relay, o.bind_port, true, "bind endpoint", std::nullopt};
  auto bound = co_await engine::bind_endpoint_with_port_fallback(setup);
  if (!bound) {
    say("ERROR: " + bound.error().chain());
    co_return 1;
  }
  auto& ep = bound->endpoint;
  p2p::EndpointAddr addr{ep->id(), {}};
  // The port is read back from the bound sockets because o.bind_port may be 0.
  addr.add_ip(p2p::SocketAddr(asio::ip::make_address("127.0.0.1"), v4_port(*ep)));
  say("TICKET " + engine::encode_ticket(addr));
  auto conn = co_await ep->accept();
  if (!conn) co_return 1;
  say("ACCEPTED " + conn->remote_id().to_hex());
  // Two turns match the two exchanges that dial runs. Each echo is detached, so the second stream
  // is accepted while the first is still being served.
  for (int i = 0; i < 2; ++i) {
    auto s = co_await conn->accept_bi();
    if (!s) break;
    rt::spawn_scoped(echo_reversed(std::move(*s))).detach();
  }
  // Waiting for the peer's close keeps the endpoint open while the detached echoes run.
  auto why = co_await conn->closed();
  say("PEER_CLOSED " + why.to_string());
  say(std::string("CLOSED_WITH_DONE ") +
      (engine::close_text_has_reason(why.to_string(), engine::kCloseDone) ? "true" : "false"));
  co_await ep->close();
  co_return 0;
}

// False stands for a stream failure as well as for wrong bytes, so dial prints "mismatch" for
// both.
awaitable<bool> exchange(p2p::Connection c, size_t size, uint8_t seed) {
  auto s = co_await c.open_bi();
  if (!s) co_return false;
  std::vector<uint8_t> data(size);
  // The pattern wraps at 256: with seed 1, byte 8 is 249 and byte 9 is 280 - 256 = 24. Different
  // seeds make replies that were swapped between streams fail the comparison.
  for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i * 31 + seed);
  // finish() has to come before the read: the echoing side sends nothing until it sees the end of
  // the data.
  if (!co_await s->send.write_all(data) || !co_await s->send.finish()) co_return false;
  auto back = co_await s->recv.read_to_end(64 << 20);
  if (!back) co_return false;
  std::reverse(data.begin(), data.end());
  co_return *back == data;
}

awaitable<int> dial(Options o) {
  auto peer = engine::decode_ticket(o.ticket);
  if (!peer) {
    say("ERROR: " + peer.error().chain());
    co_return 1;
  }
  engine::EndpointSetup setup{o.relay, o.bind_port, false, "bind endpoint", std::nullopt};
  auto bound = co_await engine::bind_endpoint_with_port_fallback(setup);
  if (!bound) {
    say("ERROR: " + bound.error().chain());
    co_return 1;
  }
  auto conn = co_await bound->endpoint->connect(*peer, o.alpn);
  if (!conn) {
    say("ERROR: " + conn.error().chain());
    co_return 1;
  }
  say("CONNECTED " + conn->remote_id().to_hex());
  using namespace asio::experimental::awaitable_operators;
  // The operator starts both exchanges and waits for both; a false result from one does not cut
  // the other short.
  auto [a, b] = co_await (exchange(*conn, o.bytes, 1) && exchange(*conn, o.bytes / 3, 2));
  say(std::string("STREAMS ") + (a && b ? "ok" : "mismatch"));
  // Closes only after both replies are in, since closing earlier would cut off an echo.
  conn->close(0, engine::kCloseDone);
  co_await bound->endpoint->close();
  co_return a&& b ? 0 : 1;
}

awaitable<int> bind_only(Options o) {
  engine::EndpointSetup setup{o.relay, o.bind_port, true, "bind endpoint", std::nullopt};
  auto bound = co_await engine::bind_endpoint_with_port_fallback(setup);
  if (!bound) {
    say("ERROR: " + bound.error().chain());
    co_return 1;
  }
  say("BOUND " + std::to_string(v4_port(*bound->endpoint)));
  co_await bound->endpoint->close();
  co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options o;
  if (args.empty()) return 2;
  o.mode = args[0];
  // Parsing starts at 1, past the mode. The loop below skips the arguments marked as consumed
  // here.
  auto relay = engine::parse_relay(args, 1);
  if (!relay) {
    say("ERROR: " + relay.error().chain());
    return 1;
  }
  o.relay = relay->choice;
  for (size_t i = 1; i < args.size(); ++i) {
    if (relay->consumed[i]) continue;
    if (args[i] == "--bind-port" && i + 1 < args.size()) {
      o.bind_port = uint16_t(std::stoi(args[++i]));
    } else if (args[i] == "--alpn" && i + 1 < args.size()) {
      o.alpn = args[++i];
    } else if (args[i] == "--bytes" && i + 1 < args.size()) {
      o.bytes = std::stoul(args[++i]);
    } else {
      o.ticket = args[i];
    }
  }
  // Stays 2 for an unknown mode, the same status as for no arguments.
  int status = 2;
  if (o.mode == "listen") status = rt::block_on(listen(o));
  if (o.mode == "dial") status = rt::block_on(dial(o));
  if (o.mode == "bind") status = rt::block_on(bind_only(o));
  std::fflush(stdout);
  // _Exit skips static destructors and exit handlers and need not flush stdio, hence the flush
  // just before.
  std::_Exit(status);
}
