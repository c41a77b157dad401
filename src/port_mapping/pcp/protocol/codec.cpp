#include "port_mapping/pcp/protocol/codec.h"

#include <fmt/format.h>

#include "port_mapping/wire.h"
#include "util/encoding.h"

namespace port_mapping::pcp::protocol {

namespace {
constexpr uint8_t kResponseBit = 0x80;
constexpr uint8_t kOpAnnounce = 0;
constexpr uint8_t kOpMap = 1;
constexpr uint8_t kMaxResultCode = 13;
}  // namespace

asio::ip::address_v6 mapped(asio::ip::address_v4 v4) {
  return asio::ip::make_address_v6(asio::ip::v4_mapped, v4);
}

std::vector<uint8_t> encode(const Request& request) {
  wire::Writer w;
  w.u8(kVersion);
  w.u8(std::holds_alternative<MapData>(request.data) ? kOpMap : kOpAnnounce);
  w.u16(0);
  w.u32(request.lifetime_seconds);
  w.bytes(mapped(request.client_addr).to_bytes());
  if (const auto* m = std::get_if<MapData>(&request.data)) {
    w.bytes(m->nonce);
    w.u8(static_cast<uint8_t>(m->protocol));
    w.zeros(3);
    w.u16(m->local_port);
    w.u16(m->external_port);
    w.bytes(m->external_address.to_bytes());
  }
  return w.take();
}

tl::expected<OpcodeData, DecodeError> decode_opcode_data(std::span<const uint8_t> bytes,
                                                         uint8_t opcode) {
  if (opcode == kOpAnnounce) return Announce{};
  if (bytes.size() < kMapDataSize) return tl::unexpected(DecodeError::InvalidOpcodeData);
  wire::Reader r(bytes);
  MapData m;
  m.nonce = r.array<12>();
  uint8_t proto = r.u8();
  if (proto != uint8_t(MapProtocol::Udp) && proto != uint8_t(MapProtocol::Tcp)) {
    return tl::unexpected(DecodeError::InvalidOpcodeData);
  }
  m.protocol = MapProtocol(proto);
  r.skip(3);
  m.local_port = r.u16();
  m.external_port = r.u16();
  m.external_address = asio::ip::address_v6(r.array<16>());
  return m;
}

tl::expected<Response, ResponseError> decode(std::span<const uint8_t> bytes) {
  auto fail = [](DecodeError e) { return tl::unexpected(ResponseError(e)); };
  if (bytes.size() < kHeaderSize || bytes.size() > kMaxResponseSize) {
    return fail(DecodeError::Malformed);
  }
  wire::Reader r(bytes);
  if (r.u8() != kVersion) return fail(DecodeError::InvalidVersion);
  uint8_t op = r.u8();
  if (!(op & kResponseBit)) return fail(DecodeError::NotAResponse);
  op &= ~kResponseBit;
  if (op != kOpAnnounce && op != kOpMap) return fail(DecodeError::InvalidOpcode);
  r.skip(1);
  uint8_t result = r.u8();
  if (result > kMaxResultCode) return fail(DecodeError::InvalidResultCode);
  if (result != 0) return tl::unexpected(ResponseError(ErrorCode(result)));
  Response out;
  out.lifetime_seconds = r.u32();
  out.epoch_time = r.u32();
  auto data = decode_opcode_data(bytes.subspan(kHeaderSize), op);
  if (!data) return fail(data.error());
  out.data = *data;
  return out;
}

std::string debug(const Response& response) {
  std::string data = "Announce";
  if (const auto* m = std::get_if<MapData>(&response.data)) {
    data = fmt::format(
        "MapData {{ nonce: {}, protocol: {}, local_port: {}, external_port: {}, "
        "external_address: {} }}",
        util::hex(m->nonce), m->protocol == MapProtocol::Udp ? "Udp" : "Tcp", m->local_port,
        m->external_port, m->external_address.to_string());
  }
  return fmt::format("Response {{ lifetime_seconds: {}, epoch_time: {}, data: {} }}",
                     response.lifetime_seconds, response.epoch_time, data);
}

}  // namespace port_mapping::pcp::protocol
