// The LAN ticket of a bound endpoint; apart from the ticket text so the decoder builds without the
// QUIC layer (the fuzz target links only the text side).
#include "core/ticket.h"
#include "p2p/endpoint.h"

namespace engine {

util::Result<p2p::EndpointAddr> local_lan_ticket_addr(const p2p::Endpoint& endpoint) {
  return lan_ticket_addr_for(endpoint.id(), endpoint.bound_sockets(), local_ipv4_networks());
}

}  // namespace engine
