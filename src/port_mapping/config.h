// The port mapper's configuration and its counters.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "port_mapping/network.h"

namespace port_mapping {

struct Config {
  bool upnp_enabled = true;
  bool pcp_enabled = true;
  bool nat_pmp_enabled = true;
  uint8_t mapping_protocol = 0;  // 0 UDP, 1 TCP
  Network network = Network::system();
  // Bounds on the time from installing a mapping to its renewal (and again to its expiry). The
  // floor keeps a gateway that grants a lifetime of 0 or a few seconds from driving a request
  // loop; the ceiling, unset outside tests, shortens long leases.
  std::chrono::steady_clock::duration min_half_lifetime = std::chrono::seconds(30);
  std::optional<std::chrono::steady_clock::duration> max_half_lifetime;
};

struct Metrics {
  std::atomic<uint64_t> probe_starts{0};
  std::atomic<uint64_t> local_port_changes{0};
  std::atomic<uint64_t> mapping_starts{0};
  std::atomic<uint64_t> failed_mappings{0};
  // Mappings granted again for the entry already held, before it expired.
  std::atomic<uint64_t> renewed_mappings{0};
  std::atomic<uint64_t> external_address_changes{0};
  std::atomic<uint64_t> upnp_probe_runs{0};
  std::atomic<uint64_t> upnp_probe_failures{0};
  std::atomic<uint64_t> upnp_found{0};
  std::atomic<uint64_t> upnp_gateway_changes{0};
  std::atomic<uint64_t> pcp_probe_runs{0};
  std::atomic<uint64_t> pcp_found{0};
};

inline void raise(std::atomic<uint64_t>& counter) {
  counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace port_mapping
