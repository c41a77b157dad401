// The NAT-PMP and PCP codecs against hand-written datagrams.
#include <gtest/gtest.h>

#include "port_mapping/nat_pmp/protocol/codec.h"
#include "port_mapping/pcp/protocol/codec.h"

namespace port_mapping {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Parentheses matter: braces would mean a list of the two values n and 0, not n zeros.
Bytes zeros(size_t n) {
  return Bytes(n, 0);
}

TEST(NatPmpCodec, EncodesRequests) {
  using namespace nat_pmp::protocol;
  // Ports and lifetimes are big-endian: 4000 is 0x0FA0, 7200 is 0x1C20. The mapping opcode is 1
  // for UDP and 2 for TCP, and the distinct values 1, 2, 3 in the last row would show swapped
  // fields.
  struct Case {
    Request request;
    Bytes bytes;
  } cases[] = {
      {ExternalAddressRequest{}, {0, 0}},
      {MappingRequest{MapProtocol::Udp, 4000, 0, 7200},
       {0x00, 0x01, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x1C, 0x20}},
      {MappingRequest{MapProtocol::Udp, 4000, 0, 0},
       {0x00, 0x01, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {MappingRequest{MapProtocol::Udp, 4000, 4000, 7200},
       {0x00, 0x01, 0x00, 0x00, 0x0F, 0xA0, 0x0F, 0xA0, 0x00, 0x00, 0x1C, 0x20}},
      {MappingRequest{MapProtocol::Tcp, 1, 2, 3}, {0, 2, 0, 0, 0, 1, 0, 2, 0, 0, 0, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.request), c.bytes);
}

TEST(NatPmpCodec, DecodesAnswers) {
  using namespace nat_pmp::protocol;
  using E = ResponseError;
  // After version, opcode and result code come the gateway's epoch in seconds, 0x03E8 = 1000,
  // local port 4000, external port 5000 and lifetime 7200.
  Bytes map_answer = {0, 0x81, 0, 0, 0, 0, 0x03, 0xE8, 0x0F, 0xA0, 0x13, 0x88, 0, 0, 0x1C, 0x20};
  Bytes address_answer = {0, 0x80, 0, 0, 0, 0, 0, 5, 203, 0, 113, 7};
  // The order of the checks shows in the rows. Length comes first: 17 zeros are malformed rather
  // than not a response. The result code comes before the mapping's own length: 12 bytes with code
  // 2 give NotAuthorizedOrRefused, while 12 bytes with code 0 are malformed. Code 9 lies past the
  // known 1 to 5.
  struct Case {
    Bytes bytes;
    tl::expected<Response, ResponseError> want;
  } cases[] = {
      {map_answer, PortMap{MapProtocol::Udp, 1000, 4000, 5000, 7200}},
      {cat({Bytes{0, 0x82}, Bytes(map_answer.begin() + 2, map_answer.end())}),
       PortMap{MapProtocol::Tcp, 1000, 4000, 5000, 7200}},
      {address_answer, PublicAddress{5, asio::ip::make_address_v4("203.0.113.7")}},
      // Bytes after the address are ignored.
      {cat({address_answer, Bytes{9, 9, 9, 9}}),
       PublicAddress{5, asio::ip::make_address_v4("203.0.113.7")}},
      {Bytes(map_answer.begin(), map_answer.begin() + 12), tl::unexpected(E::Malformed)},
      {zeros(11), tl::unexpected(E::Malformed)},
      {zeros(17), tl::unexpected(E::Malformed)},
      {{1, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, tl::unexpected(E::InvalidVersion)},
      {{0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, tl::unexpected(E::NotAResponse)},
      {{0, 0x83, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, tl::unexpected(E::InvalidOpcode)},
      {{0, 0x80, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, tl::unexpected(E::UnsupportedVersion)},
      {{0, 0x81, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, tl::unexpected(E::NotAuthorizedOrRefused)},
      {{0, 0x80, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, tl::unexpected(E::NotAuthorizedOrRefused)},
      {{0, 0x80, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}, tl::unexpected(E::NetworkFailure)},
      {{0, 0x80, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}, tl::unexpected(E::OutOfResources)},
      {{0, 0x80, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0}, tl::unexpected(E::UnsupportedOpcode)},
      {{0, 0x80, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0}, tl::unexpected(E::InvalidResultCode)},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(decode(cases[i].bytes), cases[i].want) << "case " << i;
  }
}

TEST(PcpCodec, EncodesMapAndAnnounce) {
  using namespace pcp::protocol;
  Nonce nonce{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  auto local = asio::ip::make_address_v4("192.168.1.10");
  MapData map{nonce, MapProtocol::Udp, 4000, 0, mapped(asio::ip::address_v4::any())};
  // The header takes 24 bytes: version 2, opcode 1, lifetime 0x0E10 = 3600, then the client
  // address as IPv4-mapped IPv6, ten zeros and 0xFF 0xFF before the four bytes. The MAP data adds
  // 36: nonce, protocol 0x11 = 17 for UDP, three reserved bytes, both ports and the suggested
  // external address, here the mapped any-address.
  Bytes want_map = cat({{0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x10},
                        zeros(10),
                        {0xFF, 0xFF, 0xC0, 0xA8, 0x01, 0x0A},
                        Bytes(nonce.begin(), nonce.end()),
                        {0x11, 0x00, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00},
                        zeros(10),
                        {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}});
  EXPECT_EQ(encode(Request{3600, local, map}), want_map);
  EXPECT_EQ(want_map.size(), 60u);
  // An announce is the header alone.
  Bytes want_announce = cat({{0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                             zeros(10),
                             {0xFF, 0xFF, 0xC0, 0xA8, 0x01, 0x0A}});
  EXPECT_EQ(encode(Request{0, local, Announce{}}), want_announce);
  MapData renew{nonce, MapProtocol::Tcp, 4000, 5000,
                mapped(asio::ip::make_address_v4("203.0.113.7"))};
  auto renew_bytes = encode(Request{3600, local, renew});
  // 24 header bytes plus 12 of nonce put the protocol at 36; 6 is TCP. Three reserved bytes and
  // the local port follow, so the external port starts at 42: 0x1388 = 5000.
  EXPECT_EQ(renew_bytes[36], 6);
  EXPECT_EQ(Bytes(renew_bytes.begin() + 42, renew_bytes.end()),
            cat({{0x13, 0x88}, zeros(10), {0xFF, 0xFF, 203, 0, 113, 7}}));
}

TEST(PcpCodec, DecodesAnswers) {
  using namespace pcp::protocol;
  Nonce nonce{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // Byte 1 is the response bit 0x80 plus opcode 1, byte 3 the result code, bytes 8 to 11 the
  // server's epoch, 42.
  Bytes header = cat({{2, 0x81, 0, 0, 0, 0, 0x0E, 0x10, 0, 0, 0, 42}, zeros(12)});
  Bytes map_data = cat({Bytes(nonce.begin(), nonce.end()),
                        {17, 0, 0, 0, 0x0F, 0xA0, 0x13, 0x88},
                        zeros(10),
                        {0xFF, 0xFF, 203, 0, 113, 7}});
  MapData want_map{nonce, MapProtocol::Udp, 4000, 5000,
                   mapped(asio::ip::make_address_v4("203.0.113.7"))};
  // b is a copy, so header and map_data stay as they are for the other rows.
  auto with = [&](size_t at, uint8_t v, Bytes b) {
    b[at] = v;
    return b;
  };
  auto decode_error = [](DecodeError e) {
    return tl::expected<Response, DecodeError>(tl::unexpect, e);
  };
  // The lengths sit right at the limits: 23 is one byte short of the header, 1101 one above PCP's
  // maximum of 1100, and MAP data of 35 bytes one short of 36. Protocol 5 is neither TCP nor UDP,
  // and code 14 is the first above the 13 known errors.
  struct Case {
    Bytes bytes;
    tl::expected<Response, DecodeError> want;
  } cases[] = {
      {cat({header, map_data}), Response{3600, 42, want_map}},
      // Options after the MAP data are ignored.
      {cat({header, map_data, {0x80, 0, 0, 4, 1, 2, 3, 4}}), Response{3600, 42, want_map}},
      {with(1, 0x80, header), Response{3600, 42, Announce{}}},
      {cat({header, Bytes(map_data.begin(), map_data.end() - 1)}),
       decode_error(DecodeError::InvalidOpcodeData)},
      {with(36, 5, cat({header, map_data})), decode_error(DecodeError::InvalidOpcodeData)},
      {zeros(23), decode_error(DecodeError::Malformed)},
      {cat({header, zeros(1101 - 24)}), decode_error(DecodeError::Malformed)},
      {with(0, 1, header), decode_error(DecodeError::InvalidVersion)},
      {with(1, 0x01, header), decode_error(DecodeError::NotAResponse)},
      {with(1, 0x82, header), decode_error(DecodeError::InvalidOpcode)},
      {with(3, 14, header), decode_error(DecodeError::InvalidResultCode)},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto got = decode(cases[i].bytes);
    // decode's error holds a kind and a cause, while the table holds a bare DecodeError, so the
    // two can't be compared as a whole.
    if (cases[i].want) {
      ASSERT_TRUE(got) << "case " << i;
      EXPECT_EQ(*got, *cases[i].want) << "case " << i;
    } else {
      ASSERT_FALSE(got) << "case " << i;
      EXPECT_EQ(got.error().kind, ResponseError::Kind::DecodeError) << "case " << i;
      EXPECT_EQ(std::get<DecodeError>(got.error().cause), cases[i].want.error()) << "case " << i;
    }
  }
  // Codes 1 to 13 arrive as an ErrorCode in the cause, even with complete MAP data behind the
  // header.
  for (uint8_t code = 1; code <= 13; ++code) {
    auto got = decode(with(3, code, cat({header, map_data})));
    ASSERT_FALSE(got);
    EXPECT_EQ(std::get<ErrorCode>(got.error().cause), ErrorCode(code));
  }
}

}  // namespace
}  // namespace port_mapping
