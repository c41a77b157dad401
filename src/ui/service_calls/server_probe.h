// How fast the two rendezvous servers answer, measured by a task on the runtime for the Settings
// page's network rows.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "ui/events/event_queue.h"
#include "util/error.h"

namespace ui {

inline constexpr std::chrono::seconds kServerProbeTimeout{5};

struct ServerProbeResult {
  // Milliseconds until the answer's head, or -1 without a 2xx answer in time.
  int32_t primary = -1;
  int32_t backup = -1;
  bool operator==(const ServerProbeResult&) const = default;
};

struct ServerProbeBases {
  std::string primary;
  std::string backup;
};

// The pair a probe measures: the default route's two built-in servers, whatever rendezvous address
// the environment names.
ServerProbeBases server_probe_bases();

// GET <base>/announcements on both servers at once; blocks until both have finished. Not on a
// thread of the runtime.
ServerProbeResult probe_servers(const std::string& primary_base, const std::string& backup_base);

// Starts a task on the runtime that pushes one UiEvent::ServerProbe for the two bases; fails only
// when the runtime cannot be started.
util::Result<void> start_server_probe(const EventQueueHandle& events, std::string primary_base,
                                      std::string backup_base);

}  // namespace ui
