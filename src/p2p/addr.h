// Endpoint addresses: an endpoint id with the transport addresses it can be reached at (relay URLs
// and direct UDP socket addresses), their text forms and the debug renderings used in log lines.
#pragma once

#include <compare>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

// Only the socket address type: this header is also built by the fuzz targets, whose compiler
// lacks the coroutine support the rest of asio needs here.
#include <asio/ip/udp.hpp>

#include "p2p/keys.h"
#include "p2p/relay_url.h"
#include "util/error.h"

namespace p2p {

using SocketAddr = asio::ip::udp::endpoint;

// A transport kind the engine never produces but must carry through tickets unchanged.
struct CustomAddr {
  std::string text;
  friend bool operator==(const CustomAddr&, const CustomAddr&) = default;
  friend auto operator<=>(const CustomAddr&, const CustomAddr&) = default;
};

// A socket address wrapped so that addresses order by (family, address, port).
struct IpAddr {
  SocketAddr addr;
  friend bool operator==(const IpAddr& a, const IpAddr& b) { return a.addr == b.addr; }
  friend std::strong_ordering operator<=>(const IpAddr& a, const IpAddr& b);
};

class TransportAddr {
 public:
  static TransportAddr relay(RelayUrl url) { return TransportAddr(std::move(url)); }
  static TransportAddr ip(SocketAddr addr) { return TransportAddr(IpAddr{addr}); }
  static TransportAddr custom(std::string text) {
    return TransportAddr(CustomAddr{std::move(text)});
  }

  bool is_relay() const { return std::holds_alternative<RelayUrl>(value_); }
  bool is_ip() const { return std::holds_alternative<IpAddr>(value_); }
  const RelayUrl* relay_url() const { return std::get_if<RelayUrl>(&value_); }
  const SocketAddr* ip_addr() const {
    auto* p = std::get_if<IpAddr>(&value_);
    return p ? &p->addr : nullptr;
  }
  const CustomAddr* custom_addr() const { return std::get_if<CustomAddr>(&value_); }

  // "Ip(1.2.3.4:5)", "Relay(https://relay.example/)", "Custom(...)".
  std::string debug() const;

  friend bool operator==(const TransportAddr&, const TransportAddr&) = default;
  friend auto operator<=>(const TransportAddr&, const TransportAddr&) = default;

 private:
  using Value = std::variant<RelayUrl, IpAddr, CustomAddr>;
  explicit TransportAddr(Value v) : value_(std::move(v)) {}
  Value value_;
};

struct EndpointAddr {
  EndpointId id;
  std::set<TransportAddr> addrs;

  void add_ip(SocketAddr addr) { addrs.insert(TransportAddr::ip(addr)); }
  // "EndpointAddr { id: <hex>, addrs: [Ip(...), Relay(...)] }".
  std::string debug() const;
  friend bool operator==(const EndpointAddr&, const EndpointAddr&) = default;
};

// "1.2.3.4:5" or "[::1]:5".
std::string to_string(const SocketAddr& addr);
// Parses the forms `to_string` writes (IPv6 only in brackets); the port is required.
util::Result<SocketAddr> parse_socket_addr(std::string_view text);
// "Some(<text>)" / "None", the way optional values appear in diagnostic lines.
std::string debug_optional(const std::optional<std::string>& text);

}  // namespace p2p
