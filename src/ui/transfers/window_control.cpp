#include "ui/transfers/window_control.h"

#include <QQuickWindow>

#include <algorithm>
#include <climits>
#include <cmath>

#include "ui/desktop_services/open_locations.h"
#include "ui/publishing/sync_ui.h"
#include "ui/shutdown/shutdown.h"
#include "ui/tasks/task_rows.h"
#include "ui/transfers/cancellation.h"
#include "ui/transfers/decisions.h"
#include "ui/tray/shell_actions.h"
#include "ui/windows/windows.h"

namespace ui {
namespace {

constexpr auto kSlide = std::chrono::milliseconds(250);
constexpr int kMinimumWidth = 640, kMinimumHeight = 360;

int32_t round_away(double value) {
  return static_cast<int32_t>(std::lround(value));
}

int32_t eased(int32_t from, int32_t to, float e) {
  return round_away(double(from) + double(to - from) * double(e));
}

// The window's place and size as the toolkit has them, each side at least 1.
WindowGeometry geometry_of(const QWindow& window) {
  return {{window.x(), window.y()}, {std::max(1, window.width()), std::max(1, window.height())}};
}

void place(QWindow& window, const WindowGeometry& geometry) {
  window.setGeometry(geometry.position.x, geometry.position.y, geometry.size.width,
                     geometry.size.height);
}

WindowGeometry anchor_box(const WindowPoint& anchor) {
  return {{anchor.x - 1, anchor.y - 1}, {2, 2}};
}

void start_slide(AppState& state, const WindowGeometry& from, const WindowGeometry& to,
                 bool hiding) {
  state.task_window_animation = TaskWindowAnimation{state.now(), kSlide,  from.position, from.size,
                                                    to.position, to.size, hiding};
}

std::shared_ptr<TransferTasksWindow> tasks_window_of(const AppState& state) {
  return state.task_window ? state.task_window->upgrade() : nullptr;
}

}  // namespace

TaskWindowFrame task_window_frame(const TaskWindowAnimation& animation,
                                  std::chrono::steady_clock::duration elapsed) {
  using Seconds = std::chrono::duration<float>;
  float t = std::chrono::duration_cast<Seconds>(elapsed).count() /
            std::chrono::duration_cast<Seconds>(animation.duration).count();
  t = std::clamp(t, 0.0f, 1.0f);
  if (t >= 1.0f)
    return {{animation.to_position,
             {std::max(1, animation.to_size.width), std::max(1, animation.to_size.height)}},
            true};
  float e = t * t * (3 - 2 * t);
  WindowGeometry geometry{
      {eased(animation.from_position.x, animation.to_position.x, e),
       eased(animation.from_position.y, animation.to_position.y, e)},
      {std::max(1, eased(animation.from_size.width, animation.to_size.width, e)),
       std::max(1, eased(animation.from_size.height, animation.to_size.height, e))}};
  return {geometry, false};
}

WindowPoint task_window_button_anchor(AppWindow& main_window) {
  // Qt's position of a top-level window is that of its content area, in the device-independent
  // pixels every geometry here uses.
  QQuickWindow* window = main_window.window();
  return {window->x() + round_away(main_window.get_task_button_anchor_x()),
          window->y() + round_away(main_window.get_task_button_anchor_y())};
}

void configure_task_window_owner(AppWindow& main_window, TransferTasksWindow& tasks_window) {
  configure_owned_popup_window_macos(*main_window.window(), *tasks_window.window());
}

void set_task_window_animation_constraints(TransferTasksWindow& tasks_window, bool animating) {
  tasks_window.window()->setMinimumSize(animating ? QSize(1, 1)
                                                  : QSize(kMinimumWidth, kMinimumHeight));
}

void show_transfer_task_window(AppWindow& main_window, AppState& state) {
  auto tasks = tasks_window_of(state);
  if (!tasks) return;
  size_t count = active_application_task_count(state);
  tasks->set_active_task_count(static_cast<int>(std::min<size_t>(count, INT_MAX)));
  tasks->set_auto_hide_running(count > 0);
  tasks->set_shown(true);

  QQuickWindow* window = tasks->window();
  QQuickWindow* main = main_window.window();
  bool visible = window->isVisible();
  WindowGeometry current = geometry_of(*window);
  WindowGeometry target = state.task_window_geometry.value_or(
      WindowGeometry{{main->x() + (main->width() - current.size.width) / 2,
                      main->y() + (main->height() - current.size.height) / 2},
                     current.size});
  if (!state.task_window_placed) {
    state.task_window_geometry = target;
    state.task_window_placed = true;
  }

  if (visible) {
    if (!state.task_window_animation) {
      state.task_window_geometry = current;
      configure_task_window_owner(main_window, *tasks);
      (void)tasks->show();
      main_window.set_task_window_visible(true);
    } else if (state.task_window_animation->hiding) {
      tasks->set_animating_out(true);
      set_task_window_animation_constraints(*tasks, true);
      start_slide(state, current, *state.task_window_geometry, false);
    }
    return;
  }

  tasks->set_animating_out(true);
  set_task_window_animation_constraints(*tasks, true);
  WindowGeometry box = anchor_box(task_window_button_anchor(main_window));
  place(*window, box);
  configure_task_window_owner(main_window, *tasks);
  if (auto shown = tasks->show(); !shown) {
    tasks->set_shown(false);
    tasks->set_auto_hide_running(false);
    tasks->set_animating_out(false);
    set_task_window_animation_constraints(*tasks, false);
    state.append_log("Could not show the transfer task window: " + shown.error().chain());
    return;
  }
  main_window.set_task_window_visible(true);
  start_slide(state, box, target, false);
}

void begin_task_window_hide_animation(AppWindow& main_window, TransferTasksWindow& tasks_window,
                                      AppState& state) {
  QQuickWindow* window = tasks_window.window();
  if (!window->isVisible()) return;
  if (state.task_window_animation && state.task_window_animation->hiding) return;
  WindowGeometry current = geometry_of(*window);
  if (!state.task_window_animation) state.task_window_geometry = current;
  WindowGeometry box = anchor_box(task_window_button_anchor(main_window));
  tasks_window.set_animating_out(true);
  set_task_window_animation_constraints(tasks_window, true);
  tasks_window.set_shown(false);
  tasks_window.set_auto_hide_running(false);
  start_slide(state, current, box, true);
}

void advance_task_window_animation(AppWindow& main_window, AppState& state) {
  if (!state.task_window_animation) return;
  auto tasks = tasks_window_of(state);
  if (!tasks) {
    state.task_window_animation.reset();
    return;
  }
  TaskWindowAnimation animation = *state.task_window_animation;
  TaskWindowFrame frame = task_window_frame(animation, state.now() - animation.started_at);
  QQuickWindow* window = tasks->window();
  place(*window, frame.geometry);
  if (!frame.last) return;

  state.task_window_animation.reset();
  if (animation.hiding) {
    tasks->set_shown(false);
    tasks->set_auto_hide_running(false);
    window->hide();
    tasks->set_animating_out(false);
    set_task_window_animation_constraints(*tasks, false);
  } else {
    tasks->set_animating_out(false);
    set_task_window_animation_constraints(*tasks, false);
    state.task_window_geometry = frame.geometry;
    tasks->set_shown(true);
  }
  main_window.set_task_window_visible(!animation.hiding);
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
