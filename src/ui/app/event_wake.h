// The UI thread woken by the event queue: what workers and engine children report is handled
// when it arrives rather than at the next 120 ms tick, and the windows are republished at most
// once per publication gap, by a wake or by the tick, so that a busy child costs no more passes.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <functional>

#include "ui/events/event_queue.h"

namespace ui {

class EventWake {
 public:
  using Clock = std::chrono::steady_clock;
  // Drains the queue and, when told to, republishes the windows; false when the state was in use
  // (the next tick then does both).
  using Handler = std::function<bool(bool publish)>;

  EventWake(EventQueueHandle queue, Clock::duration publication_gap, Handler handler);
  ~EventWake();
  EventWake(const EventWake&) = delete;
  EventWake& operator=(const EventWake&) = delete;

  // Whether the tick publishes now; when a publication was too recent, one follows when due.
  bool tick_publishes(Clock::time_point now);

 private:
  void woken();
  bool due(Clock::time_point now);

  // A pipe whose read end the UI thread's event loop watches: a worker's wake is one byte written,
  // which touches no object of the UI thread, so nothing crosses threads but the byte.
  struct WakePipe {
    WakePipe();
    ~WakePipe();
    int read_end = -1;
    int write_end = -1;
  };

  EventQueueHandle queue_;
  Clock::duration gap_;
  Handler handler_;
  WakePipe pipe_;
  QObject context_;
  QSocketNotifier notifier_;
  QTimer publish_later_;
  Clock::time_point last_published_{};
};

}  // namespace ui
