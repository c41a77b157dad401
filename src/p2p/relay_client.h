// The endpoint's relay transport: TLS connections to its relays (the home relay is the connected
// one with the lowest latency), QUIC datagrams to peers through a relay, the observed public
// address and network report, lookups of peers by endpoint id, and hole punching that moves a
// connection from its relay path to a direct one and back when the direct path dies.
//
// A relay path appears to QUIC as an address of its own (an unroutable 240.0.0.0/4 address per
// relay and peer), so ngtcp2 validates and migrates between relay and direct paths like between
// any two addresses. Everything here runs on the endpoint's strand.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "p2p/endpoint.h"
#include "p2p/net_report.h"
#include "p2p/path.h"
#include "p2p/udp_socket.h"
#include "util/asio.h"

namespace p2p::detail {

struct EndpointImpl;
struct ConnImpl;

class RelayTransport {
 public:
  // Connects to `relays` in the background; `base` is the report of the bound sockets.
  static std::shared_ptr<RelayTransport> start(const std::shared_ptr<EndpointImpl>& ep,
                                               std::vector<RelayUrl> relays, NetReport base,
                                               bool hole_punching);
  virtual ~RelayTransport() = default;
  virtual void stop() = 0;

  // Send hook: takes datagrams addressed to a relay path; false for any other address.
  virtual bool divert(const SocketAddr& to, const uint8_t* data, size_t len, size_t segment) = 0;
  // Receive hook: consumes address probe replies and hole-punching pings; false for QUIC.
  virtual bool intercept(UdpSocket* sock, const UdpSocket::Datagram& d) = 0;
  // Path list hook: marks relay paths as such and lists the relay fallback beside a direct path.
  virtual void decorate(const ConnImpl& c, PathList& paths) const = 0;
  // Dial hook: the relay path to `peer` (through the relay its address names, else through a
  // relay that knows it), none when no relay can reach it.
  virtual asio::awaitable<std::optional<SocketAddr>> route_to(EndpointAddr peer) = 0;
};

// Runs `route_to` on the endpoint's strand.
asio::awaitable<std::optional<SocketAddr>> relay_route(std::shared_ptr<EndpointImpl> ep,
                                                       EndpointAddr peer);

// The local address QUIC sees for a path. Relay paths have one of their own, so that moving between
// a relay path and a direct one changes the local address: the only migration a QUIC client may
// start.
SocketAddr quic_local_addr(const SocketAddr& remote, const SocketAddr& socket_local);

// Whether QUIC's remote address of a path is a relay path's own address.
bool is_relay_route(const SocketAddr& remote);

// The relay URLs an endpoint with this mode connects to.
std::vector<RelayUrl> relay_urls_of(const RelayMode& mode);

}  // namespace p2p::detail
