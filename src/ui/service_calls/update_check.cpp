/*
 * Turns the outcomes of the update module into UI events. Each function passes a callback that
 * pushes one event; it captures the queue handle by value because it may run after the function
 * has returned.
 */
#include "ui/service_calls/update_check.h"

#include "update/update_check.h"
#include "update/update_download.h"

namespace ui {

util::Result<void> start_update_check(const EventQueueHandle& events) {
  return update::start_update_check([events](update::UpdateCheckOutcome outcome) {
    push_event(events, UiEvent::UpdateChecked{std::move(outcome.update), std::move(outcome.error)});
  });
}

util::Result<void> start_update_download(const EventQueueHandle& events, update::UpdateInfo info,
                                         std::filesystem::path updates_dir) {
  return update::start_update_download(
      [events](update::UpdateDownloadOutcome outcome) {
        UiEvent::UpdateDownload event;
        // The archive decides: when it is present, the outcome's error is not looked at.
        if (outcome.archive)
          event.result = std::move(*outcome.archive);
        else
          event.result = std::move(outcome.error);
        push_event(events, std::move(event));
      },
      std::move(info), std::move(updates_dir));
}

}  // namespace ui
