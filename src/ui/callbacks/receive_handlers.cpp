#include "ui/callbacks/handler_steps.h"
#include "ui/callbacks/handlers.h"
#include "ui/state/settings_from_ui.h"
#include "ui/transfers/process_control.h"

namespace ui {

void bind_receive_callbacks(AppWindow& window, const SharedState& shared) {
  auto handle = window.as_weak();
  window.on_start_receive([handle, shared](const QString& code) {
    sync_handler(handle, shared, [&](AppWindow& main, AppState& state) {
      // The receive child started next takes the values shown on the Settings page.
      persist_settings_from_ui(state, main);
      if (start_receive(state, code.toStdString())) show_transfer_task_window(main, state);
    });
  });
  window.on_open_transfer_task_window([handle, shared] {
    auto main = handle.upgrade();
    if (!main) return;
    if (auto state = shared->try_borrow("open task window"))
      open_transfer_task_window_with_keyboard(*main, *state);
  });
  window.on_cancel_pending_receive([handle, shared](const QString& id) {
    state_refresh_handler(
        handle, shared, [&](AppState& state) { cancel_pending_receive(state, id.toStdString()); });
  });
  window.on_stop_receive([handle, shared] {
    state_refresh_handler(handle, shared, [&](AppState& state) {
      if (state.processes.contains("lan-recv")) {
        stop_process(state, "lan-recv");
        state.status_text = "局域网接收服务已停止";
      } else if (auto main = handle.upgrade()) {
        start_lan_receive_service(state, main.get());
      }
    });
  });
  window.on_toggle_send_task([handle, shared](const QString& id) {
    state_refresh_handler(handle, shared, [&](AppState& state) {
      toggle_task_expansion(state.expanded_send_groups, id.toStdString());
    });
  });
  window.on_toggle_receive_task([handle, shared](const QString& id) {
    state_refresh_handler(handle, shared, [&](AppState& state) {
      toggle_task_expansion(state.expanded_receive_groups, id.toStdString());
    });
  });
  window.on_cancel_transfer([handle, shared](const QString& id) {
    state_refresh_handler(handle, shared,
                          [&](AppState& state) { cancel_transfer_task(state, id.toStdString()); });
  });
  window.on_approve_request([handle, shared](const QString& id) {
    state_refresh_handler(handle, shared, [&](AppState& state) {
      respond_to_request(state, id.toStdString(), true);
    });
  });
  window.on_decline_request([handle, shared](const QString& id) {
    state_refresh_handler(handle, shared, [&](AppState& state) {
      respond_to_request(state, id.toStdString(), false);
    });
  });
}

}  // namespace ui
