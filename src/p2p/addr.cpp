/*
 * Orders socket addresses and converts them to and from text. The ordering decides how the address
 * set of an endpoint is sorted, and so the sequence its debug text lists them in. Parsing reports
 * failure as an error result with one message for every kind of bad input.
 */
#include "p2p/addr.h"

#include <charconv>

namespace p2p {

std::strong_ordering operator<=>(const IpAddr& a, const IpAddr& b) {
  auto fa = a.addr.address().is_v4() ? 4 : 6;
  auto fb = b.addr.address().is_v4() ? 4 : 6;
  if (auto c = fa <=> fb; c != 0) return c;
  if (fa == 4) {
    if (auto c = a.addr.address().to_v4().to_uint() <=> b.addr.address().to_v4().to_uint(); c != 0)
      return c;
  } else {
    auto ba = a.addr.address().to_v6().to_bytes(), bb = b.addr.address().to_v6().to_bytes();
    if (auto c = ba <=> bb; c != 0) return c;
    // Link-local addresses can differ in scope alone; without this step the set would treat them
    // as duplicates, although == tells them apart.
    if (auto c = a.addr.address().to_v6().scope_id() <=> b.addr.address().to_v6().scope_id();
        c != 0)
      return c;
  }
  return a.addr.port() <=> b.addr.port();
}

std::string to_string(const SocketAddr& addr) {
  if (addr.address().is_v6()) {
    return "[" + addr.address().to_string() + "]:" + std::to_string(addr.port());
  }
  return addr.address().to_string() + ":" + std::to_string(addr.port());
}

util::Result<SocketAddr> parse_socket_addr(std::string_view text) {
  std::string_view host, port;
  if (!text.empty() && text.front() == '[') {
    auto close = text.find(']');
    // The size check keeps the look at the next character in range. For "[::1]:5" the bracket is
    // at 4, giving host "::1" and port "5".
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return util::fail("invalid socket address syntax");
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return util::fail("invalid socket address syntax");
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    // Splitting "::1:5" at the last colon leaves "::1", so unbracketed IPv6 is refused here as
    // ambiguous.
    if (host.find(':') != std::string_view::npos)
      return util::fail("invalid socket address syntax");
  }
  uint16_t port_value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), port_value);
  // Parsing must consume the whole port: "80x" stops early, and 65536 overflows the 16-bit value.
  if (port.empty() || ec != std::errc() || end != port.data() + port.size())
    return util::fail("invalid socket address syntax");
  asio::error_code error;
  auto address = asio::ip::make_address(std::string(host), error);
  if (error) return util::fail("invalid socket address syntax");
  if (text.front() == '[' && !address.is_v6()) return util::fail("invalid socket address syntax");
  if (text.front() != '[' && !address.is_v4()) return util::fail("invalid socket address syntax");
  return SocketAddr(address, port_value);
}

std::string TransportAddr::debug() const {
  if (auto* r = relay_url()) return "Relay(" + r->str() + ")";
  if (auto* a = ip_addr()) return "Ip(" + to_string(*a) + ")";
  return "Custom(" + custom_addr()->text + ")";
}

std::string EndpointAddr::debug() const {
  std::string out = "EndpointAddr { id: " + id.to_hex() + ", addrs: [";
  bool first = true;
  // The set iterates by variant alternative first: relays, then IP addresses, then custom ones.
  for (const auto& a : addrs) {
    if (!first) out += ", ";
    first = false;
    out += a.debug();
  }
  return out + "] }";
}

std::string debug_optional(const std::optional<std::string>& text) {
  return text ? "Some(" + *text + ")" : "None";
}

}  // namespace p2p
