// TEMPORARY: stand-ins for functions other branches implement, only so that this test program
// links before they are merged. Remove each one as its real definition arrives.
#include "ui/dispatch/poll_events.h"
#include "ui/shell/shell_actions.h"
#include "ui/shell/shutdown.h"

namespace ui {

void show_main_window(AppWindow&, AppState& state) {
  state.main_window_hidden = false;
}
void hide_main_window_to_tray(AppWindow&, AppState& state) {
  state.main_window_hidden = true;
}
void defer_window_action(AppWindow&) {}
size_t active_application_task_count(const AppState&) {
  return 0;
}
void begin_application_shutdown(AppState& state) {
  state.shutting_down = true;
}
void show_quit_confirmation_window(AppWindow&, AppState&) {}
void run_periodic_work(AppWindow&, AppState&) {}
void handle_paired_device_found(AppWindow&, AppState&, UiEvent::PairedDeviceFound) {}
void handle_favorite_status(AppState&, UiEvent::FavoriteStatus) {}
void handle_staging_capabilities(AppState&, UiEvent::StagingCapabilitiesChecked) {}
void handle_staging_progress(AppState&, const UiEvent::StagingUploadProgress&) {}
void handle_staging_result(AppState&, UiEvent::StagingSendResult) {}

}  // namespace ui
