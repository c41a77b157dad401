// The desktop's update check: its one outcome arrives through the event queue.
#pragma once

#include "ui/shell/event_queue.h"
#include "util/error.h"

namespace ui {

// Starts the thread "kavri-zori-update-check", which pushes one UiEvent::UpdateChecked; fails only
// when the thread cannot be started.
util::Result<void> start_update_check(const EventQueueHandle& events);

}  // namespace ui
