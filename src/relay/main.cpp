// kavri-relay: the relay server executable. See README.md ("Running a relay").
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "relay/relay_server.h"

namespace {

const char* kUsage =
    "usage: kavri-relay --listen ADDR:PORT --cert CERT.pem --key KEY.pem [--probe-port-b PORT]\n"
    "                   [--client-rate BYTES_PER_SEC] [--client-queue BYTES]\n";

bool parse_u64(const char* text, uint64_t& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoull(text, &end, 10);
  return errno == 0 && end && *end == '\0' && *text != '\0' && *text != '-';
}

}  // namespace

int main(int argc, char** argv) {
  relay_server::Options opts;
  bool have_listen = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
    const char* value = argv[++i];
    uint64_t number = 0;
    if (arg == "--listen") {
      auto addr = p2p::parse_socket_addr(value);
      if (!addr) {
        std::fprintf(stderr, "ERROR: bad --listen: %s\n", addr.error().chain().c_str());
        return 2;
      }
      opts.listen = asio::ip::tcp::endpoint(addr->address(), addr->port());
      have_listen = true;
    } else if (arg == "--cert") {
      opts.cert_file = value;
    } else if (arg == "--key") {
      opts.key_file = value;
    } else if (arg == "--probe-port-b" && parse_u64(value, number) && number <= 65535) {
      opts.probe_port_b = uint16_t(number);
    } else if (arg == "--client-rate" && parse_u64(value, number)) {
      opts.client_rate_bytes_per_sec = number;
    } else if (arg == "--client-queue" && parse_u64(value, number) && number >= 65536) {
      opts.client_queue_bytes = size_t(number);
    } else {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
  }
  if (!have_listen || opts.cert_file.empty() || opts.key_file.empty()) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  asio::io_context io(1);
  auto server = relay_server::Server::start(io, opts);
  if (!server) {
    std::fprintf(stderr, "ERROR: %s\n", server.error().chain().c_str());
    return 1;
  }
  std::printf("kavri-relay listening on %s (TLS), address probes on UDP ports %u and %u\n",
              p2p::to_string(p2p::SocketAddr(opts.listen.address(), (*server)->tcp_port())).c_str(),
              unsigned((*server)->probe_port_a()), unsigned((*server)->probe_port_b()));
  std::fflush(stdout);
  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const asio::error_code&, int) {
    server->reset();
    io.stop();
  });
  io.run();
  return 0;
}
