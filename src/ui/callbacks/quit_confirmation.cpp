// The quit prompt's handlers: keep using the application, or confirm and start the shutdown.
#include <QQuickWindow>

#include <utility>

#include "ui/publishing/sync_ui.h"
#include "ui/shutdown/shutdown.h"
#include "ui/tray/shell_actions.h"
#include "ui/windows/windows.h"

namespace ui {
namespace {

void hide_prompt(const WeakWindow<QuitConfirmationWindow>& quit_window) {
  if (auto window = quit_window.upgrade()) window->window()->hide();
}

}  // namespace

void bind_quit_confirmation_callbacks(AppWindow& main_window, QuitConfirmationWindow& quit_window,
                                      const SharedState& state) {
  auto main_handle = main_window.as_weak();
  auto quit_handle = quit_window.as_weak();
  quit_window.on_keep_using([main_handle, quit_handle, state] {
    cancel_quit_confirmation(main_handle, quit_handle, state);
  });
  quit_window.on_confirm_quit([main_handle, quit_handle, state] {
    confirm_quit_from_dialog(main_handle, quit_handle, state);
  });
  // The title-bar close keeps the application, as "keep using" does; the prompt is only hidden.
  quit_window.on_close_request([main_handle, quit_handle, state] {
    cancel_quit_confirmation(main_handle, quit_handle, state);
    return WindowObject::CloseResponse::Hide;
  });
}

void cancel_quit_confirmation(const WeakWindow<AppWindow>& main_window,
                              const WeakWindow<QuitConfirmationWindow>& quit_window,
                              const SharedState& state) {
  auto main = main_window.upgrade();
  if (!main) return;
  auto borrowed = state->try_borrow("keep using");
  if (!borrowed) return;
  bool hidden_before = std::exchange(borrowed->hidden_before_quit_prompt, false);
  hide_prompt(quit_window);
  if (hidden_before) hide_main_window_to_tray(*main, *borrowed);
  sync_ui(*main, *borrowed);
}

void confirm_quit_from_dialog(const WeakWindow<AppWindow>& main_window,
                              const WeakWindow<QuitConfirmationWindow>& quit_window,
                              const SharedState& state) {
  auto main = main_window.upgrade();
  if (!main) return;
  {
    auto borrowed = state->try_borrow("confirm quit");
    if (!borrowed) return;
    borrowed->hidden_before_quit_prompt = false;
    hide_prompt(quit_window);
    if (borrowed->task_window) {
      if (auto tasks = borrowed->task_window->upgrade()) {
        tasks->set_shown(false);
        tasks->set_auto_hide_running(false);
        tasks->set_animating_out(false);
        tasks->window()->hide();
      }
    }
    main->set_task_window_visible(false);
    persist_window_geometry(*main, *borrowed);
    begin_application_shutdown(*borrowed);
  }
  defer_window_action(*main);
}

}  // namespace ui
