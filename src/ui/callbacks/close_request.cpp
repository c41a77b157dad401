#include "ui/callbacks/close_request.h"

#include <fmt/format.h>

#include "ui/logs/lifecycle_log.h"
#include "ui/shutdown/shutdown.h"
#include "ui/tray/shell_actions.h"
#include "ui/windows/windows.h"

namespace ui {

WindowObject::CloseResponse handle_main_window_close(const WeakWindow<AppWindow>& main_window,
                                                     const SharedState& shared) {
  using Response = WindowObject::CloseResponse;
  // A close the toolkit delivers while a handler holds the state leaves the window as it is;
  // the user can close it again.
  auto state = shared->try_borrow("main window close");
  if (!state) return Response::KeepShown;
  if (state->shutting_down) {
    ui_lifecycle_log("close requested while shutdown is already in progress; allowing hide");
    return Response::Hide;
  }
  auto window = main_window.upgrade();
  if (!window) {
    ui_lifecycle_log("close requested after window handle expired; allowing hide");
    return Response::Hide;
  }
  std::string action = window->get_close_action().toStdString();
  ui_lifecycle_log(fmt::format(
      "close requested; selected_action={}; framework_visible={}; main_window_hidden={}; "
      "tracked_children={}",
      action, window->window()->isVisible(), state->main_window_hidden, state->processes.size()));
  if (action == "exit" || action == "tray") {
    state->settings["closeAction"] = action;
    state->persist_settings();
  }
  if (action == "tray") {
    persist_window_geometry(*window, *state);
    auto icon = ensure_tray_icon(*state);
    if (icon) {
      state->main_window_hidden = true;
      ui_lifecycle_log("close request selected tray; tray icon registration confirmed; hiding");
      return Response::Hide;
    }
    std::string error = icon.error().chain();
    ui_lifecycle_log(
        "close request could not confirm tray icon registration; changing close action to "
        "exit; error=" +
        error);
    fallback_to_exit_when_tray_unavailable(*window, *state, error);
  }
  if (state->quit_window)
    if (auto prompt = state->quit_window->upgrade(); prompt && prompt->window()->isVisible())
      return Response::KeepShown;
  persist_window_geometry(*window, *state);
  if (active_application_task_count(*state) == 0) {
    ui_lifecycle_log("close request selected exit; application shutdown started");
    begin_application_shutdown(*state);
    return Response::Hide;
  }
  state->hidden_before_quit_prompt = false;
  show_quit_confirmation_window(*window, *state);
  ui_lifecycle_log("close request found active tasks; waiting for quit confirmation");
  return Response::KeepShown;
}

}  // namespace ui
