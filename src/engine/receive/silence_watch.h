// Watches a connection whose sender has not been approved yet: a sender that stops answering
// (killed, or its network gone) is let go after a few seconds instead of holding its receive
// slot until the connection's idle time-out.
#pragma once

#include <chrono>

#include "p2p/connection.h"
#include "util/runtime.h"

namespace engine {

// How long a sender may stay silent before its approval; it is pinged every second meanwhile, so
// one that still answers is never silent for that long.
inline constexpr std::chrono::seconds kSilentBeforeApproval{4};
inline constexpr std::chrono::milliseconds kSilenceWatchPing{1000};

class SilenceWatch {
 public:
  explicit SilenceWatch(p2p::Connection connection);
  // Stops watching; the usual keep-alive returns.
  ~SilenceWatch();
  SilenceWatch(const SilenceWatch&) = delete;
  SilenceWatch& operator=(const SilenceWatch&) = delete;
  void stop();

 private:
  p2p::Connection connection_;
  rt::TaskHandle task_;
  bool stopped_ = false;
};

}  // namespace engine
