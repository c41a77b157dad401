#include "port_mapping/nat_pmp/protocol/codec.h"

#include <fmt/format.h>

#include "port_mapping/wire.h"

namespace port_mapping::nat_pmp::protocol {

namespace {
constexpr uint8_t kVersion = 0;
constexpr uint8_t kResponseBit = 0x80;
constexpr size_t kMinResponseSize = 12;
}  // namespace

std::vector<uint8_t> encode(const Request& request) {
  wire::Writer w;
  if (std::holds_alternative<ExternalAddressRequest>(request)) {
    w.u8(kVersion);
    w.u8(0);
    return w.take();
  }
  const auto& m = std::get<MappingRequest>(request);
  w.u8(kVersion);
  w.u8(static_cast<uint8_t>(m.proto));
  w.u16(0);
  w.u16(m.local_port);
  w.u16(m.external_port);
  w.u32(m.lifetime_seconds);
  return w.take();
}

tl::expected<Response, ResponseError> decode(std::span<const uint8_t> bytes) {
  using E = ResponseError;
  if (bytes.size() < kMinResponseSize || bytes.size() > kMaxResponseSize) {
    return tl::unexpected(E::Malformed);
  }
  wire::Reader r(bytes);
  if (r.u8() != kVersion) return tl::unexpected(E::InvalidVersion);
  uint8_t op = r.u8();
  if (!(op & kResponseBit)) return tl::unexpected(E::NotAResponse);
  op &= ~kResponseBit;
  if (op > 2) return tl::unexpected(E::InvalidOpcode);
  switch (r.u16()) {
    case 0:
      break;
    case 1:
      return tl::unexpected(E::UnsupportedVersion);
    case 2:
      return tl::unexpected(E::NotAuthorizedOrRefused);
    case 3:
      return tl::unexpected(E::NetworkFailure);
    case 4:
      return tl::unexpected(E::OutOfResources);
    case 5:
      return tl::unexpected(E::UnsupportedOpcode);
    default:
      return tl::unexpected(E::InvalidResultCode);
  }
  uint32_t epoch = r.u32();
  if (op == 0) return PublicAddress{epoch, asio::ip::address_v4(r.u32())};
  if (bytes.size() != kMaxResponseSize) return tl::unexpected(E::Malformed);
  PortMap m;
  m.proto = op == 1 ? MapProtocol::Udp : MapProtocol::Tcp;
  m.epoch_time = epoch;
  m.private_port = r.u16();
  m.external_port = r.u16();
  m.lifetime_seconds = r.u32();
  return m;
}

std::string debug(const Response& response) {
  if (const auto* a = std::get_if<PublicAddress>(&response)) {
    return fmt::format("PublicAddress {{ epoch_time: {}, public_ip: {} }}", a->epoch_time,
                       a->public_ip.to_string());
  }
  const auto& m = std::get<PortMap>(response);
  return fmt::format(
      "PortMap {{ proto: {}, epoch_time: {}, private_port: {}, external_port: {}, "
      "lifetime_seconds: {} }}",
      m.proto == MapProtocol::Udp ? "Udp" : "Tcp", m.epoch_time, m.private_port, m.external_port,
      m.lifetime_seconds);
}

}  // namespace port_mapping::nat_pmp::protocol
