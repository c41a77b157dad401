// The network paths of a connection: kind (direct UDP or relay), addresses, round-trip time,
// whether it is the selected path, and its counters.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "p2p/addr.h"

namespace p2p {

enum class PathKind { Direct, Relay };

struct PathStats {
  uint64_t sent_packets = 0;
  // Packets with stream data that the congestion controller declared lost (spurious losses
  // included). ngtcp2 does not tell the bytes of lost packets; lost_bytes stays 0.
  uint64_t lost_packets = 0;
  uint64_t sent_bytes = 0;
  uint64_t lost_bytes = 0;
  uint64_t udp_tx_bytes = 0;
  uint64_t udp_rx_bytes = 0;
  uint64_t stream_frames = 0;
  uint64_t cwnd = 0;
  std::optional<uint64_t> bandwidth_estimate_bps;
  uint64_t congestion_events = 0;
  // Times large datagrams stopped arriving while small ones still did (a path MTU black hole),
  // after which this side sent the smallest QUIC datagrams.
  uint64_t black_holes = 0;
  // How long nothing of this side has been acknowledged and nothing heard from the peer, once
  // that has lasted 5 s (0 while data moves), and the length of the last such wait that ended.
  std::chrono::milliseconds waiting{0};
  std::chrono::milliseconds last_wait{0};
  // Datagrams of the connection that the route towards the peer could not carry whole (its MTU
  // below the datagram size, QUIC's smallest included) and that went in IP fragments; the
  // route's MTU when the first did.
  uint64_t fragmented_datagrams = 0;
  size_t route_mtu = 0;
};

struct PathInfo {
  uint64_t id = 0;
  PathKind kind = PathKind::Direct;
  // An IP socket address for a direct path, the relay's URL for a relay path.
  TransportAddr remote = TransportAddr::ip({});
  SocketAddr local;
  std::chrono::nanoseconds rtt{0};
  bool selected = false;
  PathStats stats;

  // "PathId(3)".
  std::string id_debug() const { return "PathId(" + std::to_string(id) + ")"; }
};

using PathList = std::vector<PathInfo>;

}  // namespace p2p
