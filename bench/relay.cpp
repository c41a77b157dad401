// Throughput of one QUIC stream through kavri-relay on loopback against the same transfer on the
// direct path: 256 MiB (or the MiB given) from a sender endpoint to a receiver endpoint in this
// process, the relay as a child process. Hole punching is off so the relayed run stays relayed.
// Needs the openssl tool (for the relay's certificate) and kavri-relay beside this program.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "conditions.h"
#include "p2p/endpoint.h"
#include "util/runtime.h"

extern char** environ;

namespace {

using asio::awaitable;
constexpr const char* kAlpn = "kavri-bench/1";
// Both loops advance by this much, so the byte count must be a whole multiple of it; main shifts a
// MiB count left by 20.
constexpr size_t kChunk = 1 << 20;

// With a relay the endpoint knows just that one, without it relaying is disabled. Hole punching is
// off in both cases, so the two runs differ in the relay alone.
std::shared_ptr<p2p::Endpoint> endpoint(bool accept, const std::optional<p2p::RelayUrl>& relay) {
  auto b = p2p::Endpoint::builder();
  b.secret_key(p2p::SecretKey::generate()).bind_ipv6(false).hole_punching(false);
  b.relay_mode(relay ? p2p::RelayMode::custom({*relay}) : p2p::RelayMode::disabled());
  if (accept) b.alpns({kAlpn});
  (void)b.bind_addr_v4(p2p::SocketAddr(asio::ip::make_address("127.0.0.1"), 0), 8, true);
  auto ep = b.bind();
  if (!ep) {
    std::fprintf(stderr, "bind: %s\n", ep.error().chain().c_str());
    std::exit(1);
  }
  return *ep;
}

// Shares the process with send(), so a failure exits the whole bench; merely returning would leave
// the sender without its answer.
awaitable<void> receive(std::shared_ptr<p2p::Endpoint> ep, uint64_t bytes) {
  auto conn = co_await ep->accept();
  if (!conn) std::exit(1);
  auto st = co_await conn->accept_bi();
  if (!st) std::exit(1);
  std::vector<uint8_t> buf(kChunk);
  for (uint64_t got = 0; got < bytes; got += kChunk) {
    if (!co_await st->recv.read_exact(buf)) {
      std::fprintf(stderr, "receiver failed after %llu bytes\n", (unsigned long long)got);
      std::exit(1);
    }
  }
  // One byte says that everything has arrived. The sender stops its clock on it, so it must not be
  // sent before the loop is done.
  std::array<uint8_t, 1> done{1};
  (void)co_await st->send.write_all(done);
  (void)co_await st->send.finish();
  // Holds on to the connection until the sender has read the byte and closed it.
  co_await conn->closed();
}

// Returns MiB/s and describes the route taken in *path. Failures exit the process, so a returned
// rate belongs to a finished transfer.
awaitable<double> send(std::shared_ptr<p2p::Endpoint> ep, p2p::EndpointAddr peer, uint64_t bytes,
                       std::string* path) {
  auto conn = co_await ep->connect(peer, kAlpn);
  if (!conn) {
    std::fprintf(stderr, "connect: %s\n", conn.error().chain().c_str());
    std::exit(1);
  }
  auto st = co_await conn->open_bi();
  if (!st) std::exit(1);
  std::vector<uint8_t> chunk(kChunk, 0x5a);
  auto start = std::chrono::steady_clock::now();
  for (uint64_t sent = 0; sent < bytes; sent += kChunk) {
    if (!co_await st->send.write_all(chunk)) std::exit(1);
  }
  (void)co_await st->send.finish();
  auto reply = co_await st->recv.read_to_end(16);
  // Taken once the answer is in, so it spans the last data byte's way out and the answer's way
  // back, but not the connection set-up.
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!reply || reply->size() != 1) std::exit(1);
  // Asks the connection which path it selected, while it is still open, so the printed row shows
  // whether the run really went the way it was meant to.
  for (const auto& p : conn->paths()) {
    if (p.selected) *path = p.kind == p2p::PathKind::Relay ? "relay" : "direct";
  }
  // What held the rate: losses (congestion events), queueing (rtt) or the window.
  auto stats = co_await conn->stats();
  *path += fmt::format(" path; {} packets, {} congestion events, rtt {:.1f} ms, cwnd {} KiB",
                       stats.sent_packets, stats.congestion_events,
                       double(stats.smoothed_rtt.count()) / 1e6, stats.cwnd >> 10);
  conn->close(0, "done");
  co_return double(bytes) / (1 << 20) / secs;
}

double run(const std::optional<p2p::RelayUrl>& relay, uint64_t bytes, std::string* path) {
  auto rx = endpoint(true, relay), tx = endpoint(false, relay);
  p2p::EndpointAddr peer{rx->id(), {}};
  if (relay) {
    // The relayed peer is given no IP address and the direct one no relay, so the sender knows a
    // single way to reach it.
    peer.addrs.insert(p2p::TransportAddr::relay(*relay));
    // Both ends are awaited here before the dial, as the relay is the one route between them.
    rt::block_on(rx->online());
    rt::block_on(tx->online());
  } else {
    peer.add_ip(rx->bound_sockets()[0]);
  }
  // Started first because the send below blocks this thread until the receiver has answered.
  auto receiver = rt::spawn_scoped(receive(rx, bytes));
  double rate = rt::block_on(send(tx, peer, bytes, path));
  rt::block_on(tx->close());
  rt::block_on(rx->close());
  return rate;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Conditions conditions;
  uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
  namespace fs = std::filesystem;
  // The process id keeps two benches running at once out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("kavri-relay-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string cmd =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
      "-subj /CN=relay -addext subjectAltName=IP:127.0.0.1 -days 1 -keyout " +
      (dir / "key.pem").string() + " -out " + (dir / "cert.pem").string() + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "openssl could not make the relay certificate\n");
    return 1;
  }
  // Set before the relay is spawned and the endpoints are built, so that both find it in the
  // environment.
  setenv("KAVRI_RELAY_CA_FILE", (dir / "cert.pem").c_str(), 1);
  // Goes up two levels from the program: /x/build/bench/relay leads to /x/build/kavri-relay.
  std::string relay_bin =
      (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "kavri-relay").string();
  int out[2];
  if (pipe(out) != 0) return 1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The relay's standard output becomes the pipe, from which its first line is read below.
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  // The bench measures the forwarding path, so the relay's per-client rate limit is lifted.
  const char* args[] = {relay_bin.c_str(), "--listen",  "127.0.0.1:0",   "--cert", cert.c_str(),
                        "--key",           key.c_str(), "--client-rate", "0",      nullptr};
  pid_t relay_pid = 0;
  // posix_spawn returns an error number instead of -1, hence the comparison with 0.
  if (posix_spawn(&relay_pid, relay_bin.c_str(), &fa, nullptr, const_cast<char**>(args), environ) !=
      0) {
    std::fprintf(stderr, "cannot start %s\n", relay_bin.c_str());
    return 1;
  }
  // Without this the read loop would not see end of file if the relay died before printing its
  // line.
  close(out[1]);
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  // The relay listens on port 0, so this line is how the real port becomes known.
  size_t at = line.find("listening on ");
  if (at == std::string::npos) return 1;
  at += 13;
  auto url = p2p::RelayUrl::parse("https://" + line.substr(at, line.find(' ', at) - at) + "/");
  if (!url) return 1;

  uint64_t bytes = mib << 20;
  std::string direct_path, relay_path;
  // The runs follow one another, so they do not compete for the CPU.
  double direct = run(std::nullopt, bytes, &direct_path);
  double relayed = run(*url, bytes, &relay_path);
  std::printf("direct  %llu MiB: %8.1f MiB/s (%s)\n", (unsigned long long)mib, direct,
              direct_path.c_str());
  std::printf("relayed %llu MiB: %8.1f MiB/s (%s) = %.0f%% of direct (goal: 50%%)\n",
              (unsigned long long)mib, relayed, relay_path.c_str(), 100.0 * relayed / direct);
  // The relay is stopped and reaped before the folder with its key and certificate is removed.
  kill(relay_pid, SIGTERM);
  waitpid(relay_pid, nullptr, 0);
  fs::remove_all(dir);
  return 0;
}
