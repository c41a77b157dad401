/*
 * Checks the gate and queues the activation under one lock, taking the gate's mutex before the
 * queue's.
 */
#include "ui/events/activation_gate.h"

namespace ui {

bool ActivationGate::admit(const EventQueueHandle& queue) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  push_event(queue, UiEvent::Activate{});
  return true;
}

void ActivationGate::close() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

}  // namespace ui
