#include "ui/app/event_wake.h"

#include <utility>

namespace ui {

EventWake::EventWake(EventQueueHandle queue, Clock::duration publication_gap, Handler handler)
    : queue_(std::move(queue)), gap_(publication_gap), handler_(std::move(handler)) {
  publish_later_.setSingleShot(true);
  QObject::connect(&publish_later_, &QTimer::timeout, &context_, [this] { woken(); });
  // Posted, not called: the push runs on the worker's thread with the queue's lock held.
  set_event_wake(*queue_, [this] {
    QMetaObject::invokeMethod(
        &context_, [this] { woken(); }, Qt::QueuedConnection);
  });
}

EventWake::~EventWake() {
  // Once this returns no push calls the wake; wakes already posted go with the context.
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
