// Where the port mapper's gateway traffic goes: the default-route lookup, the SSDP search target
// and the gateway's PCP/NAT-PMP port. The system values serve the real network; tests replace
// them so traffic reaches only their own fake or namespaced gateway.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include <tl/expected.hpp>

#include "port_mapping/error.h"
#include "util/asio.h"

namespace port_mapping {

struct DefaultRoute {
  asio::ip::address gateway;
  std::optional<asio::ip::address> own;  // the own address used toward the gateway
};

struct Network {
  std::function<std::optional<DefaultRoute>()> default_route;
  asio::ip::udp::endpoint ssdp_target;
  uint16_t gateway_port = 5351;

  // The host's default route, the SSDP multicast group and the standard port.
  static Network system();
};

// The host's IPv4 default gateway and the own address toward it; none without a default route.
std::optional<DefaultRoute> system_default_route();

// One datagram exchange with the gateway on a socket bound to `local` and connected to
// `gateway`:`port`; the socket lives as long as this value.
class GatewaySocket {
 public:
  static asio::awaitable<tl::expected<GatewaySocket, IoError>> open(asio::ip::address_v4 local,
                                                                    asio::ip::address_v4 gateway,
                                                                    uint16_t port);
  asio::awaitable<tl::expected<void, IoError>> send(std::span<const uint8_t> bytes);
  // Receives one datagram into `buffer` (a longer one is cut) within `window`; a window that
  // passes gives an I/O error of the time-out kind, "read timeout".
  asio::awaitable<tl::expected<size_t, IoError>> receive(std::span<uint8_t> buffer,
                                                         std::chrono::milliseconds window);

 private:
  explicit GatewaySocket(asio::ip::udp::socket s) : socket_(std::move(s)) {}
  asio::ip::udp::socket socket_;
};

inline constexpr std::chrono::milliseconds kReceiveWindow{500};

}  // namespace port_mapping
