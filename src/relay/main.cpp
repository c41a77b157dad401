// kavri-relay: the relay server executable. See README.md ("Running a relay").
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "relay/relay_server.h"

namespace {

const char* kUsage =
    "usage: kavri-relay --listen ADDR:PORT --cert CERT.pem --key KEY.pem [--probe-port-b PORT]\n"
    "                   [--client-rate BYTES_PER_SEC] [--client-queue BYTES]\n"
    "       kavri-relay --version\n";

// The service unit hands the certificate and key over as systemd credentials, copies under
// $CREDENTIALS_DIRECTORY that vanish with the service; the files the administrator edits are the
// ones its LoadCredential= lines read, in this folder under the credential's name.
const char* kConfigDir = "/etc/kavri-relay";

bool parse_u64(const char* text, uint64_t& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoull(text, &end, 10);
  return errno == 0 && end && *end == '\0' && *text != '\0' && *text != '-';
}

// The file a message names for `path`: the one in the configuration folder for a credential copy,
// else the path as given.
std::string shown_path(const std::string& path) {
  const char* dir = std::getenv("CREDENTIALS_DIRECTORY");
  if (!dir || !*dir) return path;
  std::string prefix = dir;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  prefix += "/";
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return path;
  std::string name = path.substr(prefix.size());
  if (name.find('/') != std::string::npos) return path;
  std::string shown = kConfigDir;
  shown.append(1, '/').append(name);
  return shown;
}

// `text` with every credential copy among `paths` replaced by the file it was read from.
std::string with_shown_paths(std::string text, const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    std::string shown = shown_path(path);
    if (shown == path) continue;
    for (size_t at = text.find(path); at != std::string::npos;
         at = text.find(path, at + shown.size()))
      text.replace(at, path.size(), shown);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kavri-relay %s\n", KAVRI_VERSION);
    return 0;
  }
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
    std::fprintf(stderr, "ERROR: %s\n",
                 with_shown_paths(server.error().chain(), {opts.cert_file, opts.key_file}).c_str());
    return 1;
  }
  std::printf("kavri-relay %s listening on %s (TLS), address probes on UDP ports %u and %u\n",
              KAVRI_VERSION,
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
