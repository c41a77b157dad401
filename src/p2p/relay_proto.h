// The relay protocol shared by endpoints and the relay server: framed messages on the TLS
// connection to a relay, the key proof, and the small non-QUIC UDP packets for address probes and
// hole punching. Frames are a type byte, a 32-bit big-endian length and the payload.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "p2p/addr.h"
#include "p2p/keys.h"

namespace p2p::relay {

enum class FrameType : uint8_t {
  Challenge = 1,     // server: 32-byte nonce, UDP probe ports A and B (u16 each)
  Auth = 2,          // client: endpoint id (32), Ed25519 signature of the proof text (64)
  AuthOk = 3,        // server: empty
  Refused = 4,       // server: reason text, then the connection ends
  Send = 5,          // client: destination id (32), datagram
  Recv = 6,          // server: source id (32), datagram
  PeerGone = 7,      // server: id (32) of a destination that is not connected
  Ping = 8,          // client: 8 bytes, echoed in Pong
  Pong = 9,          // server
  Lookup = 10,       // client: id (32)
  LookupReply = 11,  // server: id (32), found (u8), address list
  Addrs = 12,        // client: its own address list, served to lookups
};

constexpr size_t kMaxFramePayload = 70000;  // a datagram of up to 64 KiB and its header
constexpr size_t kFrameHeader = 5;
constexpr size_t kNonceLen = 32;

struct Frame {
  FrameType type;
  std::vector<uint8_t> payload;
};
// A frame inside a receive buffer, without a copy of its payload.
struct FrameView {
  FrameType type;
  std::span<const uint8_t> payload;
};

void append_frame(std::vector<uint8_t>& out, FrameType type, std::span<const uint8_t> a,
                  std::span<const uint8_t> b = {});

// Takes one whole frame off the front of `buf` (consumed bytes are counted in `used`); none while
// the frame is incomplete. A length above the limit is an error.
struct ParseResult {
  std::optional<Frame> frame;
  bool bad = false;
};
ParseResult parse_frame(std::span<const uint8_t> buf, size_t& used);
// The same, the payload left where it is in `buf`.
struct ViewResult {
  std::optional<FrameView> frame;
  bool bad = false;
};
ViewResult parse_frame_view(std::span<const uint8_t> buf, size_t& used);

// The text an endpoint signs to prove its key: a fixed label and the relay's nonce.
std::vector<uint8_t> proof_text(std::span<const uint8_t> nonce);
std::array<uint8_t, 64> sign_proof(const SecretKey& key, std::span<const uint8_t> nonce);
bool verify_proof(const EndpointId& id, std::span<const uint8_t> nonce,
                  std::span<const uint8_t> signature);

// Address lists: a count byte, then per address the family (4 or 6), the address bytes and the
// port.
void append_addrs(std::vector<uint8_t>& out, const std::vector<SocketAddr>& addrs);
std::optional<std::vector<SocketAddr>> parse_addrs(std::span<const uint8_t> in);

EndpointId id_from(std::span<const uint8_t> in);  // the first 32 bytes

// UDP packets that are not QUIC: they start with a zero byte (QUIC always sets the fixed bit) and
// an eight-byte magic.
enum class UdpKind : uint8_t {
  ProbeRequest = 1,  // to a relay's probe port: txid
  ProbeReply = 2,    // from the relay: txid, observed address
  Ping = 3,          // endpoint to endpoint: txid, sender id
  PingReply = 4,     // txid, observed address of the ping's sender
};
constexpr size_t kTxidLen = 12;
using Txid = std::array<uint8_t, kTxidLen>;
Txid new_txid();

struct UdpMessage {
  UdpKind kind;
  Txid txid{};
  std::optional<SocketAddr> observed;  // replies
  std::optional<EndpointId> sender;    // pings
};
std::vector<uint8_t> encode_udp(const UdpMessage& m);
std::optional<UdpMessage> decode_udp(std::span<const uint8_t> in);
bool looks_like_udp_message(std::span<const uint8_t> in);

// Hole-punching offers carried over the relay inside Send/Recv frames (same zero-byte marker, so
// they never parse as QUIC): the sender's candidate addresses, and whether it wants an offer back.
std::vector<uint8_t> encode_offer(const std::vector<SocketAddr>& candidates, bool reply_wanted);
struct Offer {
  std::vector<SocketAddr> candidates;
  bool reply_wanted = false;
};
std::optional<Offer> decode_offer(std::span<const uint8_t> in);

}  // namespace p2p::relay
