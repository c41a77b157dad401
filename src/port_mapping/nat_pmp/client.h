// Obtaining, releasing and probing a NAT-PMP mapping at the gateway: one request per exchange,
// one 500 ms receive window, nothing resent.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "port_mapping/address.h"
#include "port_mapping/error.h"
#include "port_mapping/nat_pmp/protocol/codec.h"
#include "util/asio.h"

namespace port_mapping::nat_pmp {

inline constexpr uint32_t kRequestedLifetimeSeconds = 7200;

struct Mapping {
  asio::ip::address_v4 local_ip;
  uint16_t local_port = 0;
  asio::ip::address_v4 gateway;
  uint16_t external_port = 0;
  asio::ip::address_v4 external_addr;
  uint32_t lifetime_seconds = 0;
  uint16_t server_port = protocol::kServerPort;  // where the gateway listens

  std::string debug() const;
};

asio::awaitable<tl::expected<Mapping, Error>> request_mapping(
    asio::ip::address_v4 local_ip, uint16_t local_port, asio::ip::address_v4 gateway,
    std::optional<ExternalAddress> preferred, protocol::MapProtocol proto, uint16_t server_port);

// Sends the lifetime-0 request and waits for nothing.
asio::awaitable<tl::expected<void, Error>> release(const Mapping& mapping);

// Asks for the external address; the decoded answer, or the error of the exchange.
asio::awaitable<tl::expected<protocol::Response, Error>> probe_available_fallible(
    asio::ip::address_v4 local_ip, asio::ip::address_v4 gateway, uint16_t server_port);
// The instant at which the gateway answered with its external address, or none.
asio::awaitable<std::optional<std::chrono::steady_clock::time_point>> probe_available(
    asio::ip::address_v4 local_ip, asio::ip::address_v4 gateway, uint16_t server_port);

}  // namespace port_mapping::nat_pmp
