/*
 * Carries events from other threads to the UI thread through one locked vector, remembering
 * whether a wake is already out so that a burst of pushes posts only one.
 */
#include "ui/events/event_queue.h"

#include <algorithm>

namespace ui {
namespace {

constexpr size_t kKeptEventRoom = 4096;

// The caller must hold queue.mutex, which also guards wake_pending.
void wake_unless_pending(EventQueue& queue) {
  if (!queue.wake || queue.wake_pending) return;
  queue.wake_pending = true;
  queue.wake();
}

}  // namespace

EventQueueHandle make_event_queue() {
  return std::make_shared<EventQueue>();
}

void push_event(const EventQueueHandle& queue, UiEvent event) {
  std::lock_guard lock(queue->mutex);
  queue->events.push_back(std::move(event));
  wake_unless_pending(*queue);
}

bool push_event_when_room(const EventQueueHandle& queue, UiEvent event, std::stop_token stop) {
  std::unique_lock lock(queue->mutex);
  // Goes on at 511 waiting events or fewer; false means the stop came while the queue was still
  // full.
  if (!queue->drained.wait(lock, stop, [&] { return queue->events.size() < kReaderEventBacklog; }))
    return false;
  queue->events.push_back(std::move(event));
  wake_unless_pending(*queue);
  return true;
}

void set_event_wake(EventQueue& queue, std::function<void()> wake) {
  std::lock_guard lock(queue.mutex);
  queue.wake = std::move(wake);
  // A wake sent through the previous function must not silence the new one.
  queue.wake_pending = false;
  if (!queue.events.empty()) wake_unless_pending(queue);
}

std::vector<UiEvent> drain_events(EventQueue& queue) {
  std::vector<UiEvent> taken;
  std::lock_guard lock(queue.mutex);
  taken.swap(queue.events);
  queue.wake_pending = false;
  // The queue keeps its room, up to a bound: growing it again from nothing moved every event of
  // a busy child several times over.
  queue.events.reserve(std::min(taken.capacity(), kKeptEventRoom));
  queue.drained.notify_all();
  return taken;
}

}  // namespace ui
