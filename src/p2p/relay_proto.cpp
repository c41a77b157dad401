/*
 * Turns relay messages into bytes and back, for the TLS stream and for the small UDP packets.
 * Stream frames may arrive in pieces, so their parser tells "not complete yet" apart from "bad".
 * The UDP and offer decoders expect a whole message and answer nullopt when it does not fit.
 * Address lists share one pair of helpers, and signing and verifying build the same proof text, so
 * a change to one side of a pair must be matched on the other. The functions keep no state between
 * calls.
 */
#include "p2p/relay_proto.h"

#include <cstring>

#include <sodium.h>

namespace p2p::relay {
namespace {

constexpr uint8_t kUdpMagic[8] = {0x00, 'k', 'z', 'r', 'e', 'l', 'a', 'y'};
// Sits in the same byte as UdpKind, whose values end at 4, so decode_udp turns an offer away and
// decode_offer turns the other kinds away.
constexpr uint8_t kOfferKind = 5;
constexpr char kProofLabel[] = "kavri-relay key proof v1";
constexpr size_t kMaxAddrs = 32;

void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void append_addr(std::vector<uint8_t>& out, const SocketAddr& a) {
  // A relay on a dual-stack socket sees its IPv4 clients as IPv4-mapped IPv6 addresses; they
  // travel as the IPv4 addresses they are, which the clients' IPv4 sockets can use.
  const bool mapped = a.address().is_v6() && a.address().to_v6().is_v4_mapped();
  if (a.address().is_v4() || mapped) {
    out.push_back(4);
    auto b = mapped ? asio::ip::make_address_v4(asio::ip::v4_mapped, a.address().to_v6()).to_bytes()
                    : a.address().to_v4().to_bytes();
    out.insert(out.end(), b.begin(), b.end());
  } else {
    out.push_back(6);
    auto b = a.address().to_v6().to_bytes();
    out.insert(out.end(), b.begin(), b.end());
  }
  put_u16(out, a.port());
}

// Reads one address at `pos`, advancing it.
std::optional<SocketAddr> read_addr(std::span<const uint8_t> in, size_t& pos) {
  if (pos >= in.size()) return std::nullopt;
  uint8_t family = in[pos++];
  size_t len = family == 4 ? 4 : family == 6 ? 16 : 0;
  // Zero stands for an unknown family. The 2 is the port: an IPv4 entry needs 6 more bytes after
  // its family byte, an IPv6 entry 18. This one check covers the copies and the port read below.
  if (len == 0 || pos + len + 2 > in.size()) return std::nullopt;
  asio::ip::address addr;
  if (family == 4) {
    asio::ip::address_v4::bytes_type b;
    std::memcpy(b.data(), in.data() + pos, 4);
    addr = asio::ip::address_v4(b);
  } else {
    asio::ip::address_v6::bytes_type b;
    std::memcpy(b.data(), in.data() + pos, 16);
    addr = asio::ip::address_v6(b);
  }
  pos += len;
  uint16_t port = uint16_t(in[pos] << 8 | in[pos + 1]);
  pos += 2;
  return SocketAddr(addr, port);
}

}  // namespace

void append_frame(std::vector<uint8_t>& out, FrameType type, std::span<const uint8_t> a,
                  std::span<const uint8_t> b) {
  uint32_t len = uint32_t(a.size() + b.size());
  out.push_back(uint8_t(type));
  // Highest byte first: a length of 300 is written as 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(len >> shift));
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
}

ViewResult parse_frame_view(std::span<const uint8_t> buf, size_t& used) {
  used = 0;
  if (buf.size() < kFrameHeader) return {};
  uint32_t len = uint32_t(buf[1]) << 24 | uint32_t(buf[2]) << 16 | uint32_t(buf[3]) << 8 | buf[4];
  // Tested before completeness, so an oversized length is refused from the five header bytes alone
  // instead of making the reader buffer towards it.
  if (len > kMaxFramePayload) return {std::nullopt, true};
  // `used` is still 0 here, so the caller keeps its bytes and tries again with more.
  if (buf.size() < kFrameHeader + len) return {};
  used = kFrameHeader + len;
  return {FrameView{FrameType(buf[0]), buf.subspan(kFrameHeader, len)}, false};
}

ParseResult parse_frame(std::span<const uint8_t> buf, size_t& used) {
  auto view = parse_frame_view(buf, used);
  if (!view.frame) return {std::nullopt, view.bad};
  auto& p = view.frame->payload;
  return {Frame{view.frame->type, std::vector<uint8_t>(p.begin(), p.end())}, false};
}

std::vector<uint8_t> proof_text(std::span<const uint8_t> nonce) {
  // sizeof counts the label's terminating zero, so that byte is part of the signed text.
  std::vector<uint8_t> out(kProofLabel, kProofLabel + sizeof(kProofLabel));
  out.insert(out.end(), nonce.begin(), nonce.end());
  return out;
}

std::array<uint8_t, 64> sign_proof(const SecretKey& key, std::span<const uint8_t> nonce) {
  auto text = proof_text(nonce);
  auto sk = key.expanded();
  std::array<uint8_t, 64> sig{};
  crypto_sign_detached(sig.data(), nullptr, text.data(), text.size(), sk.data());
  // The expanded secret key is wiped from this local copy once the signature exists.
  sodium_memzero(sk.data(), sk.size());
  return sig;
}

bool verify_proof(const EndpointId& id, std::span<const uint8_t> nonce,
                  std::span<const uint8_t> signature) {
  // libsodium takes the signature as a bare pointer and reads 64 bytes, so the length must be
  // checked first.
  if (signature.size() != 64 || nonce.size() != kNonceLen) return false;
  auto text = proof_text(nonce);
  return crypto_sign_verify_detached(signature.data(), text.data(), text.size(),
                                     id.bytes().data()) == 0;
}

void append_addrs(std::vector<uint8_t>& out, const std::vector<SocketAddr>& addrs) {
  // Addresses past the limit are left out silently: of 40, the first 32 are written. parse_addrs
  // refuses a larger count.
  size_t n = std::min(addrs.size(), kMaxAddrs);
  out.push_back(uint8_t(n));
  for (size_t i = 0; i < n; ++i) append_addr(out, addrs[i]);
}

std::optional<std::vector<SocketAddr>> parse_addrs(std::span<const uint8_t> in) {
  if (in.empty()) return std::nullopt;
  size_t n = in[0], pos = 1;
  if (n > kMaxAddrs) return std::nullopt;
  std::vector<SocketAddr> out;
  for (size_t i = 0; i < n; ++i) {
    auto a = read_addr(in, pos);
    if (!a) return std::nullopt;
    out.push_back(*a);
  }
  return out;
}

EndpointId id_from(std::span<const uint8_t> in) {
  std::array<uint8_t, 32> b{};
  // Shorter input leaves the remaining bytes zero; callers that need a full id check the length
  // themselves, as decode_udp does.
  std::memcpy(b.data(), in.data(), std::min<size_t>(32, in.size()));
  return EndpointId(b);
}

Txid new_txid() {
  Txid t;
  randombytes_buf(t.data(), t.size());
  return t;
}

bool looks_like_udp_message(std::span<const uint8_t> in) {
  // Strictly longer than the magic, so the kind byte after it can be read without another check.
  return in.size() > sizeof(kUdpMagic) && std::memcmp(in.data(), kUdpMagic, sizeof(kUdpMagic)) == 0;
}

std::vector<uint8_t> encode_udp(const UdpMessage& m) {
  std::vector<uint8_t> out(kUdpMagic, kUdpMagic + sizeof(kUdpMagic));
  out.push_back(uint8_t(m.kind));
  out.insert(out.end(), m.txid.begin(), m.txid.end());
  if (m.observed) append_addr(out, *m.observed);
  if (m.sender) out.insert(out.end(), m.sender->bytes().begin(), m.sender->bytes().end());
  return out;
}

std::optional<UdpMessage> decode_udp(std::span<const uint8_t> in) {
  if (!looks_like_udp_message(in)) return std::nullopt;
  size_t pos = sizeof(kUdpMagic);
  UdpMessage m{UdpKind(in[pos++]), {}, std::nullopt, std::nullopt};
  if (in.size() < pos + kTxidLen) return std::nullopt;
  std::memcpy(m.txid.data(), in.data() + pos, kTxidLen);
  pos += kTxidLen;
  switch (m.kind) {
    case UdpKind::ProbeRequest:
      return m;
    case UdpKind::ProbeReply:
    case UdpKind::PingReply:
      m.observed = read_addr(in, pos);
      if (!m.observed) return std::nullopt;
      return m;
    case UdpKind::Ping:
      if (in.size() < pos + 32) return std::nullopt;
      m.sender = id_from(in.subspan(pos, 32));
      return m;
  }
  // Reached by kind bytes outside the enum, such as an offer's 5.
  return std::nullopt;
}

std::vector<uint8_t> encode_offer(const std::vector<SocketAddr>& candidates, bool reply_wanted) {
  std::vector<uint8_t> out(kUdpMagic, kUdpMagic + sizeof(kUdpMagic));
  out.push_back(kOfferKind);
  out.push_back(reply_wanted ? 1 : 0);
  append_addrs(out, candidates);
  return out;
}

std::optional<Offer> decode_offer(std::span<const uint8_t> in) {
  // The 2 covers the kind and the reply flag; if nothing follows them, parse_addrs gets an empty
  // span and refuses it.
  if (!looks_like_udp_message(in) || in.size() < sizeof(kUdpMagic) + 2) return std::nullopt;
  if (in[sizeof(kUdpMagic)] != kOfferKind) return std::nullopt;
  Offer o;
  o.reply_wanted = in[sizeof(kUdpMagic) + 1] != 0;
  auto addrs = parse_addrs(in.subspan(sizeof(kUdpMagic) + 2));
  if (!addrs) return std::nullopt;
  o.candidates = std::move(*addrs);
  return o;
}

}  // namespace p2p::relay
