// The time source of the service client and the keep-alive tasks: the monotonic clock and its
// timer waits, replaceable so that waits of seconds or minutes can be checked without waiting.
#pragma once

#include <chrono>
#include <memory>

#include "util/asio.h"

namespace service {

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // A timer wait of the async runtime; cancellable.
  virtual asio::awaitable<void> sleep(std::chrono::milliseconds duration) = 0;
};

// The steady clock and real timer waits.
std::shared_ptr<Clock> system_clock();

}  // namespace service
