/*
 * Implements Clock on the steady clock and the runtime's timer, as one stateless instance that
 * system_clock creates on its first call and then shares with every caller.
 */
#include "service/clock.h"

#include "util/runtime.h"

namespace service {
namespace {

class SystemClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  asio::awaitable<void> sleep(std::chrono::milliseconds duration) override {
    co_await rt::sleep_for(duration);
  }
};

}  // namespace

std::shared_ptr<Clock> system_clock() {
  static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}

}  // namespace service
