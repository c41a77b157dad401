// One obtained port mapping, whichever protocol granted it, and the attempts that obtain one.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <tl/expected.hpp>

#include "port_mapping/address.h"
#include "port_mapping/config.h"
#include "port_mapping/error.h"
#include "port_mapping/nat_pmp/client.h"
#include "port_mapping/pcp/client.h"
#include "port_mapping/upnp/mapping.h"

namespace port_mapping {

class Mapping {
 public:
  using Variant = std::variant<upnp::Mapping, pcp::Mapping, nat_pmp::Mapping>;
  explicit Mapping(Variant v) : v_(std::move(v)) {}

  ExternalAddress external() const;
  std::chrono::steady_clock::duration half_lifetime() const;
  // Removes the mapping at the gateway.
  asio::awaitable<tl::expected<void, mapping::Error>> release() const;
  // Whether both stand for the same entry at the gateway, so that removing one removes the other:
  // PCP and NAT-PMP key mappings by internal address and port, UPnP by external port.
  bool same_entry(const Mapping& other) const;
  std::string debug() const;
  const Variant& variant() const { return v_; }

 private:
  Variant v_;
};

using MappingResult = tl::expected<Mapping, mapping::Error>;

// What one attempt is asked for.
struct AttemptTarget {
  asio::ip::address_v4 local_ip;
  uint16_t local_port = 0;
  asio::ip::address_v4 gateway;
  std::optional<ExternalAddress> preferred;
  uint8_t mapping_protocol = 0;
};

upnp::SearchOptions search_options(const Network& network, asio::ip::address_v4 local_ip);

asio::awaitable<MappingResult> new_pcp(AttemptTarget target, uint16_t server_port);
asio::awaitable<MappingResult> new_nat_pmp(AttemptTarget target, uint16_t server_port);
asio::awaitable<MappingResult> new_upnp(AttemptTarget target, std::optional<upnp::Gateway> gateway,
                                        upnp::SearchOptions search);

// The longest one attempt with `config` can take: the gateway search and every UPnP request
// timing out, then PCP and NAT-PMP each waiting out their answers.
std::chrono::steady_clock::duration longest_attempt(const Config& config);

// UPnP, then PCP and NAT-PMP when enabled; the result of the first success or the failure of the
// protocol tried last. `stop` ends the UPnP steps at once, and the attempt before its next
// protocol.
asio::awaitable<MappingResult> upnp_attempt(AttemptTarget target,
                                            std::optional<upnp::Gateway> gateway, Config config,
                                            std::shared_ptr<std::atomic<bool>> stop);

}  // namespace port_mapping
