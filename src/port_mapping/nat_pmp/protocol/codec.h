// NAT-PMP messages: the external-address and mapping requests and the gateway's answers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "port_mapping/error.h"
#include <asio/ip/address_v4.hpp>
#include <asio/ip/address_v6.hpp>

namespace port_mapping::nat_pmp::protocol {

inline constexpr uint16_t kServerPort = 5351;
// The largest answer.
inline constexpr size_t kMaxResponseSize = 16;

enum class MapProtocol : uint8_t { Udp = 1, Tcp = 2 };

struct ExternalAddressRequest {};
struct MappingRequest {
  MapProtocol proto = MapProtocol::Udp;
  uint16_t local_port = 0;
  uint16_t external_port = 0;  // suggested; 0 lets the gateway choose
  uint32_t lifetime_seconds = 0;
};
using Request = std::variant<ExternalAddressRequest, MappingRequest>;

struct PublicAddress {
  uint32_t epoch_time = 0;
  asio::ip::address_v4 public_ip;
  friend bool operator==(const PublicAddress&, const PublicAddress&) = default;
};
struct PortMap {
  MapProtocol proto = MapProtocol::Udp;
  uint32_t epoch_time = 0;
  uint16_t private_port = 0;
  uint16_t external_port = 0;
  uint32_t lifetime_seconds = 0;
  friend bool operator==(const PortMap&, const PortMap&) = default;
};
using Response = std::variant<PublicAddress, PortMap>;

std::vector<uint8_t> encode(const Request& request);
tl::expected<Response, ResponseError> decode(std::span<const uint8_t> bytes);
std::string debug(const Response& response);

}  // namespace port_mapping::nat_pmp::protocol
