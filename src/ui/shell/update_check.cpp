#include "ui/shell/update_check.h"

#include "update/update_check.h"

namespace ui {

util::Result<void> start_update_check(const EventQueueHandle& events) {
  return update::start_update_check([events](update::UpdateCheckOutcome outcome) {
    push_event(events, UiEvent::UpdateChecked{std::move(outcome.update), std::move(outcome.error)});
  });
}

}  // namespace ui
