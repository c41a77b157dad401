#include "ui/events/event_queue.h"

namespace ui {

EventQueueHandle make_event_queue() {
  return std::make_shared<EventQueue>();
}

void push_event(const EventQueueHandle& queue, UiEvent event) {
  std::lock_guard lock(queue->mutex);
  queue->events.push_back(std::move(event));
}

std::vector<UiEvent> drain_events(EventQueue& queue) {
  std::vector<UiEvent> taken;
  std::lock_guard lock(queue.mutex);
  taken.swap(queue.events);
  return taken;
}

}  // namespace ui
