// Observation of a connection's paths: the shared PathObs, the one-line description of a path
// list, the watcher task with its log lines (path changes, heartbeats, relay usage, selected-path
// health), the per-dial record, and two checks of an endpoint address used before printing a
// ticket.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "p2p/connection.h"
#include "p2p/path.h"
#include "util/runtime.h"

namespace engine {

struct PathObs {
  std::atomic<uint64_t> relay_rtt_ms{0};
  std::atomic<uint64_t> direct_after_ms{0};
  std::atomic<bool> direct_seen{false};
  std::atomic<bool> current_direct{false};
  std::atomic<bool> ever_direct{false};
  std::atomic<bool> observed{false};  // the watcher has looked at the paths at least once
};

std::string describe_paths(const p2p::PathList& paths, PathObs& obs);

rt::TaskHandle spawn_path_watcher(p2p::Connection connection,
                                  std::chrono::steady_clock::time_point start,
                                  std::shared_ptr<PathObs> obs);

// What the watcher logs for one event, with the state it keeps between events.
class PathWatchLog {
 public:
  PathWatchLog(uint64_t conn_id, std::shared_ptr<PathObs> obs)
      : conn_id_(conn_id), obs_(std::move(obs)) {}
  // `elapsed` is the time since the watcher's start instant; `tick` marks the 10-second ticks.
  std::vector<std::string> observe(const p2p::PathList& paths, bool tick,
                                   std::chrono::steady_clock::duration elapsed);

 private:
  struct Health {
    std::string key;
    uint64_t counters[7];
  };
  uint64_t conn_id_;
  std::shared_ptr<PathObs> obs_;
  std::string last_description_;
  bool direct_recorded_ = false;
  bool fragments_told_ = false;
  bool waiting_told_ = false;  // the selected path was last told to be waiting
  std::map<std::string, std::pair<uint64_t, uint64_t>> relay_usage_;
  std::optional<Health> previous_;
};

struct DialRecord {
  uint64_t direct_after_ms = 0;
  uint64_t relay_rtt_ms = 0;
  uint32_t dial = 0;
  bool kept = false;
  bool ever_direct = false;

  std::string summary() const;
};

DialRecord record_dial(uint32_t dial, bool kept, const PathObs& obs);

bool has_mapped_addr(const p2p::EndpointAddr& addr);
std::vector<p2p::SocketAddr> add_manual_forward_candidates(p2p::EndpointAddr& addr, uint16_t port);

}  // namespace engine
