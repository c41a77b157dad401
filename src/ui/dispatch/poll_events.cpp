#include "ui/dispatch/poll_events.h"

#include <string>
#include <utility>

#include "service/route.h"
#include "service/settings.h"
#include "ui/events/event_queue.h"
#include "ui/logs/lifecycle_log.h"

namespace ui {
namespace {

// The base URL of the server the route now points at, as the route manager names it.
std::string active_endpoint(bool using_backup) {
  if (auto manager = service::default_route_manager())
    return using_backup ? (*manager)->backup_base() : (*manager)->primary_base();
  return std::string(using_backup ? service::builtin_backup_base()
                                  : service::builtin_primary_base());
}

// Only the route at the time of the check counts: a flip and back between two ticks is no change.
void check_service_route(AppState& state) {
  bool using_backup = service::default_service_using_backup();
  if (using_backup == state.server_backup_active) return;
  state.server_backup_active = using_backup;
  state.staging_capabilities_due = state.now();
  ui_lifecycle_log("identity service route changed; active_endpoint=" +
                   active_endpoint(using_backup));
  state.append_log(
      state.text(using_backup ? "身份服务已切换到备用地址。" : "身份服务已切回主地址。"));
}

}  // namespace

void dispatch_queued_events(AppWindow& main_window, AppState& state) {
  if (!state.events) return;
  for (UiEvent& event : drain_events(*state.events))
    dispatch_event(main_window, state, std::move(event));
}

void poll_events(AppWindow& main_window, AppState& state) {
  check_service_route(state);
  state.server_unavailable = service::default_service_is_unavailable();
  dispatch_queued_events(main_window, state);
  run_periodic_work(main_window, state);
}

}  // namespace ui
