// Throughput of one QUIC stream between two processes over loopback: 1 GiB from a sender to a
// receiver, once with 1452-byte datagrams and once with datagrams as large as the loopback
// interface carries. Prints MiB/s and the CPU seconds each side used.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "conditions.h"
#include "p2p/endpoint.h"
#include "util/runtime.h"

namespace {

using asio::awaitable;

// The receiver lists this name through alpns and the sender passes it to connect, so both
// processes must use the same constant.
constexpr const char* kAlpn = "kavri-bench/1";
constexpr size_t kChunk = 1 << 20;

// User plus system time of the calling process, all its threads together. Sender and receiver are
// separate processes, so a difference of two readings belongs to one side alone.
double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Builds an endpoint with a fresh key on 127.0.0.1. Port 0 lets the kernel choose, so the receiver
// has to report its port before anyone can dial it. A failed bind ends the process, so callers get
// a usable pointer.
std::shared_ptr<p2p::Endpoint> loopback_endpoint(p2p::DatagramSize size, bool accept) {
  auto b = p2p::Endpoint::builder();
  b.secret_key(p2p::SecretKey::generate()).bind_ipv6(false).datagram_size(size);
  if (accept) b.alpns({kAlpn});
  (void)b.bind_addr_v4(p2p::SocketAddr(asio::ip::make_address("127.0.0.1"), 0), 8, true);
  auto ep = b.bind();
  if (!ep) {
    std::fprintf(stderr, "bind: %s\n", ep.error().chain().c_str());
    std::exit(1);
  }
  return *ep;
}

// Receiver: reads the stream to its end, then answers with the byte count and its CPU time.
awaitable<void> receive(std::shared_ptr<p2p::Endpoint> ep, int out_fd) {
  // One line of id, space and port. It is written before accept() is awaited, because run() in the
  // parent blocks on this line and dials only after it.
  std::string hello =
      ep->id().to_hex() + " " + std::to_string(ep->bound_sockets()[0].port()) + "\n";
  (void)!write(out_fd, hello.data(), hello.size());
  auto conn = co_await ep->accept();
  if (!conn) co_return;
  auto st = co_await conn->accept_bi();
  if (!st) co_return;
  // The sender announces the size first, so the data can be taken in whole 1 MiB pieces.
  std::array<uint8_t, 8> size_field{};
  if (auto r = co_await st->recv.read_exact(size_field); !r) {
    std::fprintf(stderr, "receiver size: %s\n", r.error().chain().c_str());
    co_return;
  }
  // Big-endian, the mirror of the loop in send(): for 1 GiB the field is 00 00 00 00 40 00 00 00,
  // which folds back to 0x40000000.
  uint64_t size = 0;
  for (uint8_t b : size_field) size = size << 8 | b;
  std::vector<uint8_t> buf(kChunk);
  uint64_t total = 0;
  // Read after the handshake and the size field, so the receiver's CPU figure covers the data
  // alone.
  double cpu_start = cpu_seconds();
  while (total < size) {
    // The last piece shrinks to what is left, since read_exact would otherwise ask for bytes
    // beyond the announced size. A size of 0 skips the loop and reports 0.
    std::span<uint8_t> piece(buf.data(), size_t(std::min<uint64_t>(kChunk, size - total)));
    if (auto r = co_await st->recv.read_exact(piece); !r) {
      std::fprintf(stderr, "receiver: %s after %llu\n", r.error().chain().c_str(),
                   (unsigned long long)total);
      // Leaves the loop but not the coroutine, so the short count still goes into the reply and
      // send() can compare it.
      break;
    }
    total += piece.size();
  }
  char reply[64];
  // Plain text such as "1073741824 1.250", which send() takes apart with sscanf.
  int len = std::snprintf(reply, sizeof(reply), "%llu %.3f", static_cast<unsigned long long>(total),
                          cpu_seconds() - cpu_start);
  (void)co_await st->send.write_all({reinterpret_cast<uint8_t*>(reply), size_t(len)});
  (void)co_await st->send.finish();
  // Waits until the sender closes the connection, which it does after reading the reply; closing
  // the endpoint earlier could cut the reply off.
  co_await conn->closed();
  co_await ep->close();
}

// Travels from the runner process to main as raw bytes through a pipe, so every field must stay a
// plain value: a pointer or std::string would mean nothing on the other side.
struct Result {
  double mib_per_s;
  double sender_cpu;
  double receiver_cpu;
  size_t payload;
  uint64_t datagrams;
  uint64_t congestion_events;
  double rtt_us;
  uint64_t cwnd;
};

awaitable<Result> send(std::shared_ptr<p2p::Endpoint> ep, p2p::EndpointAddr peer, uint64_t bytes) {
  auto conn = co_await ep->connect(peer, kAlpn);
  if (!conn) {
    std::fprintf(stderr, "connect: %s\n", conn.error().chain().c_str());
    std::exit(1);
  }
  auto st = co_await conn->open_bi();
  std::vector<uint8_t> chunk(kChunk, 0x5a);
  std::array<uint8_t, 8> size_field{};
  // Most significant byte first: i = 0 shifts by 56, i = 7 by 0.
  for (int i = 0; i < 8; ++i) size_field[size_t(i)] = uint8_t(bytes >> (56 - 8 * i));
  double cpu_start = cpu_seconds();
  if (!co_await st->send.write_all(size_field)) std::exit(1);
  // Connecting, opening the stream and the size field are over by now, so they do not lower the
  // rate.
  auto start = std::chrono::steady_clock::now();
  // Sends whole chunks, so `bytes` must be a multiple of kChunk to match the announced size; main
  // guarantees it by shifting a MiB count left by 20.
  for (uint64_t sent = 0; sent < bytes; sent += kChunk) {
    if (!co_await st->send.write_all(chunk)) std::exit(1);
  }
  (void)co_await st->send.finish();
  // The reply comes after the receiver has taken in the data, so the time covers delivery and not
  // just filling local send buffers.
  auto reply = co_await st->recv.read_to_end(256);
  auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double sender_cpu = cpu_seconds() - cpu_start;
  auto stats = co_await conn->stats();
  conn->close(0, "done");
  co_await ep->close();
  unsigned long long got = 0;
  double receiver_cpu = 0;
  std::string text(reply ? std::string(reply->begin(), reply->end()) : "");
  // A failed read leaves the text empty, sscanf then matches nothing and `got` stays 0, so a lost
  // reply and a short transfer end the same way.
  if (std::sscanf(text.c_str(), "%llu %lf", &got, &receiver_cpu) != 2 || got != bytes) {
    std::fprintf(stderr, "receiver got %llu of %llu bytes\n", got,
                 static_cast<unsigned long long>(bytes));
    std::exit(1);
  }
  co_return Result{double(bytes) / (1 << 20) / elapsed,
                   sender_cpu,
                   receiver_cpu,
                   stats.max_udp_payload,
                   stats.udp_tx_datagrams,
                   stats.congestion_events,
                   std::chrono::duration<double, std::micro>(stats.smoothed_rtt).count(),
                   stats.cwnd};
}

// Forks the receiver, learns its address from the pipe, then sends from the current process. The
// child is reaped before the result is returned.
Result run(p2p::DatagramSize size, uint64_t bytes) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    rt::block_on(receive(loopback_endpoint(size, true), fds[1]));
    // Leaves without running exit handlers or flushing stdio buffers copied from the parent by
    // fork.
    std::_Exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies before its line shows up as
  // end of file in the loop below.
  close(fds[1]);
  char line[256] = {};
  size_t got = 0;
  // Reads byte by byte up to the newline. The bound keeps the last zero of `line` in place, so
  // sscanf gets a terminated string.
  while (got < sizeof(line) - 1) {
    ssize_t n = read(fds[0], line + got, 1);
    if (n <= 0 || line[got] == '\n') break;
    got += size_t(n);
  }
  close(fds[0]);
  char id_hex[65] = {};
  unsigned port = 0;
  if (std::sscanf(line, "%64s %u", id_hex, &port) != 2) std::exit(1);
  p2p::EndpointAddr peer{*p2p::EndpointId::from_hex(id_hex), {}};
  peer.add_ip(p2p::SocketAddr(asio::ip::make_address("127.0.0.1"), uint16_t(port)));
  auto result = rt::block_on(send(loopback_endpoint(size, false), peer, bytes));
  waitpid(child, nullptr, 0);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Conditions conditions;
  uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  uint64_t bytes = mib << 20;
  // Each run forks its receiver before this process starts any runtime thread.
  struct Mode {
    const char* name;
    p2p::DatagramSize size;
  };
  for (const Mode& m : {Mode{"1452-byte datagrams", p2p::DatagramSize::Standard},
                        Mode{"loopback MTU datagrams", p2p::DatagramSize::PathMtu}}) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    // A process per mode, so the CPU counters and the runtime of one mode do not carry over to the
    // next.
    pid_t runner = fork();
    if (runner == 0) {
      close(fds[0]);
      Result r = run(m.size, bytes);
      (void)!write(fds[1], &r, sizeof(r));
      std::_Exit(0);
    }
    close(fds[1]);
    Result r{};
    // A runner that fails exits without writing a Result, and a short read turns that into exit
    // status 1.
    if (read(fds[0], &r, sizeof(r)) != ssize_t(sizeof(r))) return 1;
    waitpid(runner, nullptr, 0);
    std::printf(
        "%-24s %llu MiB: %8.1f MiB/s  cpu sender %.2fs receiver %.2fs  (payload %zu bytes, %llu "
        "datagrams, %llu congestion events, srtt %.0f us, cwnd %llu)\n",
        m.name, static_cast<unsigned long long>(mib), r.mib_per_s, r.sender_cpu, r.receiver_cpu,
        r.payload, static_cast<unsigned long long>(r.datagrams),
        static_cast<unsigned long long>(r.congestion_events), r.rtt_us,
        static_cast<unsigned long long>(r.cwnd));
    // Emptied before the next fork, or the child would inherit the unflushed line and could print
    // it again.
    std::fflush(stdout);
  }
  return 0;
}
