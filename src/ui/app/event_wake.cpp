#include "ui/app/event_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace ui {

EventWake::WakePipe::WakePipe() {
  int ends[2];
  if (::pipe(ends) != 0) return;
  for (int fd : ends) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  read_end = ends[0];
  write_end = ends[1];
}

EventWake::WakePipe::~WakePipe() {
  if (read_end >= 0) ::close(read_end);
  if (write_end >= 0) ::close(write_end);
}

EventWake::EventWake(EventQueueHandle queue, Clock::duration publication_gap, Handler handler)
    : queue_(std::move(queue)),
      gap_(publication_gap),
      handler_(std::move(handler)),
      notifier_(pipe_.read_end, QSocketNotifier::Read) {
  publish_later_.setSingleShot(true);
  QObject::connect(&publish_later_, &QTimer::timeout, &context_, [this] { woken(); });
  // Without a pipe the tick still drains the queue, as it always does.
  if (pipe_.read_end < 0) {
    notifier_.setEnabled(false);
    return;
  }
  QObject::connect(&notifier_, &QSocketNotifier::activated, &context_, [this] {
    std::array<char, 64> bytes;
    while (::read(pipe_.read_end, bytes.data(), bytes.size()) > 0) {
    }
    woken();
  });
  // Only a byte is written: the push runs on the worker's thread with the queue's lock held. A
  // full pipe already holds a wake, so a refused write loses nothing.
  set_event_wake(*queue_, [fd = pipe_.write_end] {
    const char byte = 1;
    while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
  });
}

EventWake::~EventWake() {
  // Once this returns no push writes to the pipe, which closes after the notifier is gone.
  set_event_wake(*queue_, {});
}

bool EventWake::due(Clock::time_point now) {
  if (now - last_published_ >= gap_) return true;
  if (!publish_later_.isActive())
    publish_later_.start(
        std::chrono::ceil<std::chrono::milliseconds>(gap_ - (now - last_published_)));
  return false;
}

bool EventWake::tick_publishes(Clock::time_point now) {
  if (!due(now)) return false;
  last_published_ = now;
  return true;
}

void EventWake::woken() {
  auto now = Clock::now();
  bool publish = due(now);
  if (handler_(publish) && publish) last_published_ = now;
}

}  // namespace ui
