// A UPnP IGD port mapping: obtained with the preferred port first, coping with gateways that take
// only permanent leases, falling back to any free port; released with DeletePortMapping.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "port_mapping/error.h"
#include "port_mapping/upnp/igd.h"
#include "util/asio.h"

namespace port_mapping::upnp {

inline constexpr uint32_t kTimedLeaseSeconds = 7200;
inline constexpr uint32_t kPermanentLease = 0;
inline constexpr std::chrono::seconds kTimedHalfLifetime{3600};
inline constexpr std::chrono::seconds kPermanentHalfLifetime{315'360'000};
// Sent with every add request; names the endpoint stack.
inline constexpr std::string_view kMappingDescription = "kavri-p2p-ep";
// The most requests the UPnP steps make one after the other: the external-address query and up
// to four add requests. A request that times out ends its step.
inline constexpr int kMostRequests = 5;
static_assert(kMappingDescription.size() == 12);

struct Mapping {
  Protocol protocol = Protocol::Udp;
  Gateway gateway;
  asio::ip::address_v4 external_ip;
  uint16_t external_port = 0;
  std::chrono::seconds half_lifetime{0};

  static asio::awaitable<tl::expected<Mapping, Error>> create(
      asio::ip::address_v4 local_ip, uint16_t local_port, std::optional<Gateway> gateway,
      std::optional<uint16_t> preferred_port, Protocol protocol, SearchOptions search);

  asio::awaitable<tl::expected<void, Error>> release() const;
  std::string debug() const;
};

// The gateway search bounded by the 1 s discovery time-out, with its failure as a UPnP error.
asio::awaitable<tl::expected<Gateway, Error>> discover(SearchOptions search);

// The instant a gateway was found by a search, or none.
asio::awaitable<std::optional<std::pair<Gateway, std::chrono::steady_clock::time_point>>>
probe_available(SearchOptions search);

}  // namespace port_mapping::upnp
