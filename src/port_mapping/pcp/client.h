// Obtaining, releasing and probing a PCP mapping at the gateway: one MAP request with a fresh
// nonce, one 500 ms receive window, nothing resent.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "port_mapping/address.h"
#include "port_mapping/error.h"
#include "port_mapping/pcp/protocol/codec.h"
#include "util/asio.h"

namespace port_mapping::pcp {

inline constexpr uint32_t kRequestedLifetimeSeconds = 3600;

struct Mapping {
  protocol::MapProtocol protocol = protocol::MapProtocol::Udp;
  asio::ip::address_v4 local_ip;
  uint16_t local_port = 0;
  asio::ip::address_v4 gateway;
  uint16_t external_port = 0;
  asio::ip::address_v4 external_address;
  uint32_t lifetime_seconds = 0;
  protocol::Nonce nonce{};
  uint16_t server_port = protocol::kServerPort;  // where the gateway listens

  std::string debug() const;
};

// 12 bytes from the operating system's cryptographically secure generator.
protocol::Nonce new_nonce();

asio::awaitable<tl::expected<Mapping, Error>> request_mapping(
    asio::ip::address_v4 local_ip, uint16_t local_port, asio::ip::address_v4 gateway,
    std::optional<ExternalAddress> preferred, protocol::MapProtocol proto, uint16_t server_port);

// Sends the lifetime-0 MAP request with the mapping's nonce and waits for nothing.
asio::awaitable<tl::expected<void, Error>> release(const Mapping& mapping);

asio::awaitable<tl::expected<protocol::Response, Error>> probe_available_fallible(
    asio::ip::address_v4 local_ip, asio::ip::address_v4 gateway, uint16_t server_port);
// The instant at which the server answered the ANNOUNCE, or none.
asio::awaitable<std::optional<std::chrono::steady_clock::time_point>> probe_available(
    asio::ip::address_v4 local_ip, asio::ip::address_v4 gateway, uint16_t server_port);

}  // namespace port_mapping::pcp
