// libFuzzer target: the relay protocol's decoders (frames from a relay connection, UDP probe and
// hole-punching packets, offers and address lists from peers) must take any bytes without
// crashing, and what they accept must encode back to the same message (an IPv4-mapped IPv6
// address travels as the IPv4 address it is).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "p2p/relay_proto.h"

namespace {

p2p::SocketAddr unmapped(const p2p::SocketAddr& a) {
  if (a.address().is_v6() && a.address().to_v6().is_v4_mapped())
    return {asio::ip::make_address_v4(asio::ip::v4_mapped, a.address().to_v6()), a.port()};
  return a;
}

std::optional<p2p::SocketAddr> unmapped(const std::optional<p2p::SocketAddr>& a) {
  if (!a) return a;
  return unmapped(*a);
}

std::vector<p2p::SocketAddr> unmapped(std::vector<p2p::SocketAddr> list) {
  for (auto& a : list) a = unmapped(a);
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  size_t used = 0;
  auto parsed = p2p::relay::parse_frame(in, used);
  if (parsed.frame) {
    std::vector<uint8_t> again;
    p2p::relay::append_frame(again, parsed.frame->type, parsed.frame->payload);
    if (again.size() != used || !std::equal(again.begin(), again.end(), in.begin())) std::abort();
  }
  if (auto m = p2p::relay::decode_udp(in)) {
    auto back = p2p::relay::decode_udp(p2p::relay::encode_udp(*m));
    if (!back || back->txid != m->txid || back->observed != unmapped(m->observed) ||
        back->sender != m->sender)
      std::abort();
  }
  if (auto o = p2p::relay::decode_offer(in)) {
    auto back = p2p::relay::decode_offer(p2p::relay::encode_offer(o->candidates, o->reply_wanted));
    if (!back || back->candidates != unmapped(o->candidates) ||
        back->reply_wanted != o->reply_wanted)
      std::abort();
  }
  (void)p2p::relay::parse_addrs(in);
  return 0;
}
