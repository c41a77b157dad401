// Endpoint set-up shared by the data-moving commands: the transfer ALPN, the relay choice and the
// fixed UDP port applied to the builder, the fallback to an automatic port when the fixed one is
// taken, and the bounded wait for the relay network.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/diagnostics.h"
#include "engine/endpoint_port_mapping.h"
#include "engine/relay_choice.h"
#include "p2p/endpoint.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

inline constexpr std::string_view kTransferAlpn = "kavri-zori/0";

// The relay choice applied to a builder (the `RelayChoice::apply` step). Never fails.
p2p::EndpointBuilder apply_relay_choice(const RelayChoice& choice, p2p::EndpointBuilder builder);
// Port 0 leaves the builder as it is; any other port fixes the IPv4 socket to 0.0.0.0:<port>.
util::Result<p2p::EndpointBuilder> apply_bind_port(p2p::EndpointBuilder builder, uint16_t port);
// Whether a bind failure means the address is already taken.
bool is_address_in_use(const util::Error& error);

// Logs "connecting to the relay network..." and waits up to `limit` for the endpoint to be
// online; on time-out it logs the warning and returns.
asio::awaitable<void> wait_online(const p2p::Endpoint& endpoint,
                                  std::chrono::milliseconds limit = std::chrono::seconds(30));

struct EndpointSetup {
  RelayChoice relay;
  uint16_t bind_port = 0;
  // Receive endpoints (`recv`, `pull`) accept the transfer ALPN; the sender registers none.
  bool receive = false;
  // The failure context: "bind endpoint" or "bind receiver endpoint".
  std::string label = "bind endpoint";
  // A key the caller brings; none: the stored or configured one.
  std::optional<p2p::SecretKey> secret_key;
};

struct BoundEndpoint {
  std::shared_ptr<p2p::Endpoint> endpoint;
  rt::TaskHandle diagnostics;
  // None when port mapping is off (KAVRI_PORT_MAPPING) or the IPv4 port is unknown.
  std::optional<EndpointPortMapping> port_mapping;
};

// Key, builder, ALPN, fixed port, relay choice, bind (once more on an automatic port when the fixed
// one is taken), the gateway port mapping of the bound port, diagnostics task, snapshot line and,
// with relays in use, the online wait and the NAT report. Pass a named EndpointSetup: GCC 12
// destroys a temporary built inside a co_await expression twice.
asio::awaitable<util::Result<BoundEndpoint>> bind_endpoint_with_port_fallback(
    const EndpointSetup& setup);

}  // namespace engine
