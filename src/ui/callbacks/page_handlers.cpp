#include <string>
#include <utility>

#include "ui/callbacks/handler_steps.h"
#include "ui/callbacks/handlers.h"
#include "ui/service_calls/server_probe.h"

namespace ui {

void bind_page_callbacks(AppWindow& window, const SharedState& shared) {
  auto handle = window.as_weak();
  window.on_select_page([handle, shared](const QString& page) {
    {
      auto state = shared->borrow();
      state->current_page = page.toStdString();
      if (page == QStringLiteral("send")) state->refresh_staging_capabilities(true);
    }
    auto main = handle.upgrade();
    if (page == QStringLiteral("settings")) {
      if (main) {
        main->set_primary_server_state(-2);
        main->set_backup_server_state(-2);
      }
      EventQueueHandle events = shared->borrow()->events;
      // A thread that cannot start leaves both rows "checking" until the page is chosen again.
      ServerProbeBases bases = server_probe_bases();
      (void)start_server_probe(events, std::move(bases.primary), std::move(bases.backup));
    } else if (main) {
      main->set_settings_tap_count(0);
    }
    main.reset();
    refresh(handle, shared);
  });
}

}  // namespace ui
