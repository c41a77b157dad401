#include "ui/callbacks/window_handlers.h"

#include "ui/desktop_services/open_locations.h"
#include "ui/publishing/sync_ui.h"
#include "ui/tasks/task_rows.h"
#include "ui/transfers/cancellation.h"
#include "ui/transfers/decisions.h"
#include "ui/transfers/window_control.h"

namespace ui {

void answer_incoming_request(const WeakWindow<AppWindow>& main_window,
                             const WeakWindow<IncomingRequestWindow>& request_window,
                             const SharedState& state, const std::string& key, bool accept) {
  if (auto window = request_window.upgrade()) window->window()->hide();
  auto main = main_window.upgrade();
  if (!main || !state) return;
  auto borrowed = state->try_borrow(accept ? "accept request" : "decline request");
  if (!borrowed) return;
  respond_to_request(*borrowed, key, accept);
  sync_ui(*main, *borrowed);
}

void bind_transfer_task_window_callbacks(AppWindow& main_window, TransferTasksWindow& tasks_window,
                                         const SharedState& state) {
  auto main_handle = main_window.as_weak();
  auto tasks_handle = tasks_window.as_weak();
  // The dismissing handlers act only while both windows live.
  auto dismiss = [main_handle, tasks_handle, state] {
    auto main = main_handle.upgrade();
    auto tasks = tasks_handle.upgrade();
    if (!main || !tasks) return;
    auto borrowed = state->try_borrow("hide task window");
    if (!borrowed) return;
    begin_task_window_hide_animation(*main, *tasks, *borrowed);
  };
  // The others change the state, release it, then publish.
  auto then_refresh = [main_handle, state](auto work) {
    {
      auto borrowed = state->try_borrow("task window action");
      if (!borrowed) return;
      work(*borrowed);
    }
    refresh(main_handle, state);
  };
  tasks_window.on_hide_task_window(dismiss);
  tasks_window.on_auto_hide_task_window(dismiss);
  tasks_window.on_close_request([dismiss] {
    dismiss();
    return WindowObject::CloseResponse::KeepShown;
  });
  tasks_window.on_open_path([main_handle, state](const QString& path) {
    open_path(path);
    refresh(main_handle, state);
  });
  tasks_window.on_toggle_send_task([then_refresh](const QString& group) {
    then_refresh(
        [&](AppState& s) { toggle_task_expansion(s.expanded_send_groups, group.toStdString()); });
  });
  tasks_window.on_toggle_receive_task([then_refresh](const QString& group) {
    then_refresh([&](AppState& s) {
      toggle_task_expansion(s.expanded_receive_groups, group.toStdString());
    });
  });
  tasks_window.on_cancel_transfer([then_refresh](const QString& group) {
    then_refresh([&](AppState& s) { cancel_transfer_task(s, group.toStdString()); });
  });
  tasks_window.on_cancel_pending_receive([then_refresh](const QString& key) {
    then_refresh([&](AppState& s) { cancel_pending_receive(s, key.toStdString()); });
  });
}

void bind_incoming_request_window_callbacks(AppWindow& main_window,
                                            IncomingRequestWindow& request_window,
                                            const SharedState& state) {
  auto main_handle = main_window.as_weak();
  auto request_handle = request_window.as_weak();
  request_window.on_approve_request([main_handle, request_handle, state](const QString& id) {
    answer_incoming_request(main_handle, request_handle, state, id.toStdString(), true);
  });
  request_window.on_decline_request([main_handle, request_handle, state](const QString& id) {
    answer_incoming_request(main_handle, request_handle, state, id.toStdString(), false);
  });
  request_window.on_close_request([main_handle, request_handle, state] {
    if (auto window = request_handle.upgrade()) {
      std::string id = window->get_request_id().toStdString();
      if (!id.empty() && !state->borrowed()) {
        answer_incoming_request(main_handle, request_handle, state, id, false);
        // The answer hid the window and its pass may have shown it again for the next request.
        return WindowObject::CloseResponse::KeepShown;
      }
    }
    return WindowObject::CloseResponse::Hide;
  });
}

}  // namespace ui
