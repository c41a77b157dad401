// Tickets: the "kn1." text that carries a receiver's endpoint address, and the LAN-only forms that
// keep a ticket to the addresses of the local IPv4 networks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "p2p/addr.h"
#include "util/error.h"

namespace p2p {
class Endpoint;
}

namespace engine {

inline constexpr std::string_view kTicketPrefix = "kn1.";

std::string encode_ticket(const p2p::EndpointAddr& addr);
util::Result<p2p::EndpointAddr> decode_ticket(std::string_view text);
// The endpoint id of a ticket as 64 lower-case hex digits; none when the text is not a ticket.
std::optional<std::string> ticket_endpoint_id(std::string_view text);

struct LocalIpv4Network {
  std::array<uint8_t, 4> address{};
  uint8_t prefix_len = 0;
  friend bool operator==(const LocalIpv4Network&, const LocalIpv4Network&) = default;
};

// The active, non-loopback IPv4 networks of this machine in the order the system lists them.
std::vector<LocalIpv4Network> local_ipv4_networks();
// Whether `addr` lies in `network` (the first prefix_len bits agree).
bool network_contains(const LocalIpv4Network& network, const asio::ip::address_v4& addr);

// The LAN-only ticket address of a bound endpoint: its id with one address per local network.
util::Result<p2p::EndpointAddr> local_lan_ticket_addr(const p2p::Endpoint& endpoint);
util::Result<p2p::EndpointAddr> lan_ticket_addr_for(const p2p::EndpointId& id,
                                                    const std::vector<p2p::SocketAddr>& bound,
                                                    const std::vector<LocalIpv4Network>& networks);

// Keeps only the IPv4 addresses of `addr` that lie in a local network.
util::Result<void> restrict_ticket_to_local_lan(p2p::EndpointAddr& addr);
util::Result<void> restrict_ticket_to_networks(p2p::EndpointAddr& addr,
                                               const std::vector<LocalIpv4Network>& networks);

}  // namespace engine
