// Whether this instance still takes the activations of later starts: open while it runs, closed for
// good once a quit is decided. A start that finds it closed waits for the quit to end and opens a
// window of its own, instead of handing itself to an instance that is going away.
#pragma once

#include <memory>
#include <mutex>

#include "ui/events/event_queue.h"

namespace ui {

class ActivationGate {
 public:
  // While open, pushes one activation into `queue` and says so; the instance then shows its
  // window. Under the same lock as close(), so that no activation is taken once it returned.
  bool admit(const EventQueueHandle& queue);
  // Any thread; later calls change nothing.
  void close();

 private:
  std::mutex mutex_;
  bool open_ = true;
};

using ActivationGateHandle = std::shared_ptr<ActivationGate>;

}  // namespace ui
