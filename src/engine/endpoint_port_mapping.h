// The endpoint's gateway port mapping: its IPv4 UDP port is mapped at the gateway while the
// endpoint lives, the mapped address is advertised among the endpoint's direct addresses (and so
// reaches its tickets), and the mapping is removed when the endpoint goes or the engine exits.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "p2p/endpoint.h"
#include "port_mapping/client.h"
#include "util/asio.h"

namespace engine {

// The environment variable naming the gateway protocols the engine may use: a comma-separated
// list of "upnp", "pcp" and "nat-pmp"; unset means all three, and a value naming none of them
// (such as "off") switches port mapping off.
inline constexpr const char* kPortMappingEnv = "KAVRI_PORT_MAPPING";
// Seconds after which a mapping is renewed at the latest, for setups that cannot wait for a
// gateway's own lease times.
inline constexpr const char* kPortMappingRenewEnv = "KAVRI_PORT_MAPPING_RENEW_SECS";
// How often the endpoint gathers its direct addresses again, asking for a mapping while it holds
// none.
inline constexpr std::chrono::seconds kDirectAddressRefresh{20};

// The port mapper's configuration for the values of those two variables (none: unset); none when
// port mapping is off.
std::optional<port_mapping::Config> port_mapping_config(std::optional<std::string_view> protocols,
                                                        std::optional<std::string_view> renew_secs);
std::optional<port_mapping::Config> port_mapping_config_from_env();

// One endpoint's port mapping. Dropping it removes the mapping at the gateway in the background;
// release_port_mappings waits for that.
class EndpointPortMapping {
 public:
  // Maps the port of the endpoint's first IPv4 socket; none when that port is 0. `refresh` is the
  // time between two gatherings of the endpoint's direct addresses.
  static std::optional<EndpointPortMapping> start(
      const std::shared_ptr<p2p::Endpoint>& endpoint, port_mapping::Config config,
      std::chrono::steady_clock::duration refresh = kDirectAddressRefresh);
  EndpointPortMapping(EndpointPortMapping&&) = default;
  EndpointPortMapping& operator=(EndpointPortMapping&&) = default;
  ~EndpointPortMapping();

  const port_mapping::Client& client() const;

 private:
  struct State;
  explicit EndpointPortMapping(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// Whether `addr` carries a port-mapped address: one that has_mapped_addr recognises, or the
// address the endpoint's own gateway mapping granted (often the local port itself, which the
// port comparison cannot tell from an unmapped public address).
bool carries_port_mapping(const p2p::Endpoint& endpoint, const p2p::EndpointAddr& addr);

// Removes every port mapping this process still holds, also of endpoints not yet dropped, and
// returns when the gateways have been told. The engine awaits it before it exits.
asio::awaitable<void> release_port_mappings();

}  // namespace engine
