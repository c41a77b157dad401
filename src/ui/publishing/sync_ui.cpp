#include "ui/publishing/sync_ui.h"

#include "service/route.h"
#include "ui/localisation/localisation.h"
#include "ui/publishing/publish.h"
#include "ui/publishing/publish_steps.h"
#include "ui/windows/windows.h"
#include "util/saturating.h"

namespace ui {
namespace {

using util::saturating_add;

}  // namespace

// One whole pass in a fixed order: later steps may overwrite what earlier ones wrote, and every
// text uses the one language resolved first.
void sync_ui(AppWindow& main_window, AppState& state) {
  const std::string language = normalized_language(state.setting("language"));
  main_window.set_current_page(QString::fromStdString(state.current_page));
  main_window.set_server_backup_active(service::default_service_using_backup());
  main_window.set_server_unavailable(service::default_service_is_unavailable());
  publish_lan_peer_reachable(main_window, state, language);
  publish_connection_settings(main_window, state, language);
  publish_badges(main_window, state, language);
  publish_task_counts(main_window, state, language);
  publish_secondary_windows(main_window, state, language);
  publish_request_footer(main_window, state, language);
  publish_request_window(main_window, state, language);
  publish_history_summary(main_window, state, language);
  publish_status_line(main_window, state, language);
  publish_close_action(main_window, state, language);
  publish_notice_and_toast(main_window, state, language);
  publish_history_query(main_window, state, language);
  publish_received_text(main_window, state, language);
  // The selected device's name is written once, by the route step: a provisional value here (the
  // selection key) would change the property twice in every pass, and each change lays out the
  // send bar's texts again.
  publish_device_lists(main_window, state, language);
  publish_send_list(main_window, state, language);
  publish_folder_filters(main_window, state, language);
  publish_task_models(main_window, state, language);
  publish_request_rows(main_window, state, language);
  publish_history_rows(main_window, state, language);
  publish_active_room_code(main_window, state, language);
  publish_send_route(main_window, state, language);
  publish_receive_service(main_window, state, language);
  publish_remote_receive_code(main_window, state, language);
}

uint64_t relay_traffic_total(const AppState& state) {
  uint64_t relayed = 0;
  for (const auto& [key, bytes] : state.relay_bytes_by_process)
    relayed = saturating_add(relayed, bytes);
  return relayed;
}

void refresh(const WeakWindow<AppWindow>& main_window, const SharedState& state) {
  auto window = main_window.upgrade();
  if (!window || !state || state->borrowed()) return;
  auto borrowed = state->borrow();
  sync_ui(*window, *borrowed);
}

}  // namespace ui
