// The one queue through which every other thread reports to the UI thread: first in, first out,
// unbounded, guarded by a mutex that is held only for one append or one take-all.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "ui/events/ui_event.h"

namespace ui {

struct EventQueue {
  std::mutex mutex;
  // A vector: a deque of events this large would allocate a block for every one.
  std::vector<UiEvent> events;
};

// Each thread holds its own copy of the handle while it runs.
using EventQueueHandle = std::shared_ptr<EventQueue>;

EventQueueHandle make_event_queue();

// Appends the event at the back; any thread.
void push_event(const EventQueueHandle& queue, UiEvent event);

// Takes every queued event in push order and leaves the queue empty; the events are handled after
// the lock is given back, so handlers may push new ones for the next drain.
std::vector<UiEvent> drain_events(EventQueue& queue);

}  // namespace ui
