// The one queue through which every other thread reports to the UI thread: first in, first out,
// unbounded, guarded by a mutex that is held only for one append or one take-all. A push can wake
// the UI thread; at most one wake is pending at a time, however many events follow it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ui/events/ui_event.h"

namespace ui {

struct EventQueue {
  std::mutex mutex;
  // A vector: a deque of events this large would allocate a block for every one.
  std::vector<UiEvent> events;
  // Called by the push that finds no wake pending, with the mutex held; it must only post.
  std::function<void()> wake;
  // Set by the push that called `wake`, cleared by the next drain.
  bool wake_pending = false;
};

// Each thread holds its own copy of the handle while it runs.
using EventQueueHandle = std::shared_ptr<EventQueue>;

EventQueueHandle make_event_queue();

// Appends the event at the back and wakes the UI thread unless a wake is pending; any thread.
void push_event(const EventQueueHandle& queue, UiEvent event);

// Sets (or, with an empty function, clears) the wake of later pushes. A wake set while events
// wait is called at once.
void set_event_wake(EventQueue& queue, std::function<void()> wake);

// Takes every queued event in push order and leaves the queue empty; the events are handled after
// the lock is given back, so handlers may push new ones for the next drain. The next push wakes
// again.
std::vector<UiEvent> drain_events(EventQueue& queue);

}  // namespace ui
