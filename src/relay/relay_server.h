// The relay server: endpoints hold a TLS connection to it, prove their key, and exchange QUIC
// datagrams (opaque, end-to-end encrypted) with peers connected to the same relay. It answers
// address probes on two UDP ports and lookups of connected endpoints. Nothing is kept on disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "p2p/addr.h"
#include "util/asio.h"
#include "util/error.h"

namespace relay_server {

struct Options {
  asio::ip::tcp::endpoint listen;
  std::string cert_file;
  std::string key_file;
  uint16_t probe_port_b = 0;  // 0: any free port
  // Per client: bytes of datagrams waiting to be written to it, and the rate it may send at.
  size_t client_queue_bytes = 4 << 20;
  uint64_t client_rate_bytes_per_sec = 512ull << 20;
  uint64_t client_burst_bytes = 16ull << 20;
  size_t max_clients = 10000;
};

class Server {
 public:
  // Binds the TCP listener and the two probe ports.
  static util::Result<std::unique_ptr<Server>> start(asio::io_context& io, const Options& opts);
  ~Server();
  uint16_t tcp_port() const;
  uint16_t probe_port_a() const;
  uint16_t probe_port_b() const;

 private:
  struct State;
  explicit Server(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace relay_server
