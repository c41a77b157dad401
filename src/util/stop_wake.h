// A descriptor that turns readable once a thread's stop is asked for, so that the thread can wait
// in one poll() for its own descriptor and for its stop. A thread that instead woke every so
// often to look at its token cost the desktop a wake-up per thread ten times a second, all day.
#pragma once

#include <optional>
#include <stop_token>

namespace util {

class StopWake {
 public:
  explicit StopWake(const std::stop_token& stop);
  ~StopWake();
  StopWake(const StopWake&) = delete;
  StopWake& operator=(const StopWake&) = delete;

  // Waits until `fd` has one of `events` (or hangs up or fails) or the stop is asked for.
  // Returns poll()'s count for `fd`: 1 when it is ready, 0 when it is not (a stop, or the
  // fallback timeout), -1 with errno set when poll() failed. Where the system gives no
  // descriptor for the stop, the wait ends after `fallback_ms` so that the caller looks at its
  // token.
  int wait(int fd, short events, int fallback_ms) const;

 private:
  struct Signal {
    int fd;
    void operator()() const noexcept;
  };
  int fd_ = -1;
  // Unregistered before the descriptor closes: a stop asked for on another thread then never
  // writes to a closed (or reused) descriptor.
  std::optional<std::stop_callback<Signal>> on_stop_;
};

}  // namespace util
