/*
 * Ties a stop token to an eventfd that wait() polls beside the caller's descriptor. Nothing reads
 * the counter back, so after a stop every later wait returns at once.
 */
#include "util/stop_wake.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace util {

void StopWake::Signal::operator()() const noexcept {
  const uint64_t one = 1;
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

StopWake::StopWake(const std::stop_token& stop) {
  if (!stop.stop_possible()) return;
  fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // If the stop was already asked for, the callback runs right here.
  if (fd_ >= 0) on_stop_.emplace(stop, Signal{fd_});
}

StopWake::~StopWake() {
  on_stop_.reset();
  if (fd_ >= 0) ::close(fd_);
}

int StopWake::wait(int fd, short events, int fallback_ms) const {
  pollfd ready[2] = {{fd, events, 0}, {fd_, POLLIN, 0}};
  const int polled = ::poll(ready, fd_ >= 0 ? 2 : 1, fd_ >= 0 ? -1 : fallback_ms);
  if (polled < 0) return -1;
  return ready[0].revents != 0 ? 1 : 0;
}

}  // namespace util
