// The one queue through which every other thread reports to the UI thread: first in, first out,
// guarded by a mutex that is held only for one append or one take-all. A push can wake the UI
// thread; at most one wake is pending at a time, however many events follow it. The children's
// readers wait for room past a bound (`push_event_when_room`): a child that writes faster than
// the UI thread takes its reports is held up by its own full pipe, instead of the queue growing
// without end. Every other push is taken at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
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
  // Told by each drain, for the readers that wait for room.
  std::condition_variable_any drained;
};

// How many events a reader may find waiting before it waits for a drain: each holds one read of
// a child's output, 64 KiB at most.
inline constexpr size_t kReaderEventBacklog = 512;

// Each thread holds its own copy of the handle while it runs.
using EventQueueHandle = std::shared_ptr<EventQueue>;

EventQueueHandle make_event_queue();

// Appends the event at the back and wakes the UI thread unless a wake is pending; any thread.
void push_event(const EventQueueHandle& queue, UiEvent event);

// The same from a child's reader: waits first while `kReaderEventBacklog` events wait, until the
// UI thread drains them or `stop` is requested; false, with the event dropped, when the stop came
// first.
bool push_event_when_room(const EventQueueHandle& queue, UiEvent event, std::stop_token stop);

// Sets (or, with an empty function, clears) the wake of later pushes. A wake set while events
// wait is called at once.
void set_event_wake(EventQueue& queue, std::function<void()> wake);

// Takes every queued event in push order and leaves the queue empty; the events are handled after
// the lock is given back, so handlers may push new ones for the next drain. The next push wakes
// again.
std::vector<UiEvent> drain_events(EventQueue& queue);

}  // namespace ui
