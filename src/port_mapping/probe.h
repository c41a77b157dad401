// What the gateway is known to speak: the availability record a probe fills, and the probe itself
// (one short exchange per protocol, run concurrently).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <tl/expected.hpp>

#include "port_mapping/config.h"
#include "port_mapping/error.h"
#include "port_mapping/upnp/igd.h"
#include "util/asio.h"

namespace port_mapping {

struct ProbeOutput {
  bool upnp = false;
  bool pcp = false;
  bool nat_pmp = false;
  bool all_available() const { return upnp && pcp && nat_pmp; }
  std::string debug() const;
  friend bool operator==(const ProbeOutput&, const ProbeOutput&) = default;
};

using ProbeReply = std::function<void(tl::expected<ProbeOutput, ProbeError>)>;

inline constexpr std::chrono::seconds kAvailabilityTrust{600};
inline constexpr std::chrono::seconds kRecentProbe{5};

struct Probe {
  using Clock = std::chrono::steady_clock;
  Clock::time_point started_at;
  std::optional<std::pair<upnp::Gateway, Clock::time_point>> upnp_gateway;
  std::optional<Clock::time_point> pcp_seen_at;
  std::optional<Clock::time_point> nat_pmp_seen_at;

  // The record of a service that has never probed: the last probe 600 s before `now`.
  static Probe initial(Clock::time_point now = Clock::now());
  ProbeOutput output(Clock::time_point now = Clock::now()) const;
  bool recently_probed(Clock::time_point now = Clock::now()) const {
    return now < started_at + kRecentProbe;
  }
  // Merges a finished probe's record into this one, counting what it found.
  void merge(Probe fresh, Metrics& metrics);
};

// Probes each enabled protocol that `previous` does not list as available.
asio::awaitable<Probe> run_probe(Config config, ProbeOutput previous, asio::ip::address_v4 local_ip,
                                 asio::ip::address_v4 gateway, std::shared_ptr<Metrics> metrics);

}  // namespace port_mapping
