// The endpoint's network report: what it knows about its own reachability.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "p2p/addr.h"
#include "p2p/relay_url.h"

namespace p2p {

struct NetReport {
  bool udp_v4 = false;
  bool udp_v6 = false;
  // The endpoint's addresses as seen from outside; known only with address lookup.
  std::optional<SocketAddr> global_v4;
  std::optional<SocketAddr> global_v6;
  std::optional<RelayUrl> preferred_relay;
  std::vector<std::pair<RelayUrl, std::chrono::milliseconds>> relay_latencies;
  // Whether the observed port mapping varies with the destination; none when untested.
  std::optional<bool> mapping_varies_v4;
  std::optional<bool> mapping_varies_v6;

  // "Report { udp_v4: true, ... }".
  std::string debug() const;
  friend bool operator==(const NetReport&, const NetReport&) = default;
};

std::string debug_relay_latencies(
    const std::vector<std::pair<RelayUrl, std::chrono::milliseconds>>& latencies);

}  // namespace p2p
