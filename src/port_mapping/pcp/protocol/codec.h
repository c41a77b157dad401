// PCP (version 2) messages: ANNOUNCE and MAP requests and the server's answers. IPv4 addresses
// travel as IPv4-mapped IPv6 addresses.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "port_mapping/error.h"
#include <asio/ip/address_v4.hpp>
#include <asio/ip/address_v6.hpp>

namespace port_mapping::pcp::protocol {

inline constexpr uint16_t kServerPort = 5351;
inline constexpr uint8_t kVersion = 2;
// The largest PCP message.
inline constexpr size_t kMaxResponseSize = 1100;
inline constexpr size_t kHeaderSize = 24;
inline constexpr size_t kMapDataSize = 36;

using Nonce = std::array<uint8_t, 12>;

enum class MapProtocol : uint8_t { Udp = 17, Tcp = 6 };

struct MapData {
  Nonce nonce{};
  MapProtocol protocol = MapProtocol::Udp;
  uint16_t local_port = 0;
  uint16_t external_port = 0;
  asio::ip::address_v6 external_address;
  friend bool operator==(const MapData&, const MapData&) = default;
};
struct Announce {
  friend bool operator==(const Announce&, const Announce&) = default;
};
using OpcodeData = std::variant<Announce, MapData>;

struct Request {
  uint32_t lifetime_seconds = 0;
  asio::ip::address_v4 client_addr;
  OpcodeData data;
};

struct Response {
  uint32_t lifetime_seconds = 0;
  uint32_t epoch_time = 0;
  OpcodeData data;
  friend bool operator==(const Response&, const Response&) = default;
};

asio::ip::address_v6 mapped(asio::ip::address_v4 v4);

std::vector<uint8_t> encode(const Request& request);
// Decodes the opcode data that follows the header of an answer with `opcode`.
tl::expected<OpcodeData, DecodeError> decode_opcode_data(std::span<const uint8_t> bytes,
                                                         uint8_t opcode);
tl::expected<Response, ResponseError> decode(std::span<const uint8_t> bytes);
std::string debug(const Response& response);

}  // namespace port_mapping::pcp::protocol
