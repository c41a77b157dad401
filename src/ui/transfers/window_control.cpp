#include "ui/transfers/window_control.h"

#include <QQuickWindow>

#include <algorithm>
#include <climits>
#include <cmath>

#include "ui/shutdown/shutdown.h"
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
  if (state.animation_frames_needed) state.animation_frames_needed();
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

void open_transfer_task_window_with_keyboard(AppWindow& main_window, AppState& state) {
  show_transfer_task_window(main_window, state);
  auto tasks = tasks_window_of(state);
  if (tasks && tasks->window()->isVisible()) tasks->window()->requestActivate();
}

void begin_task_window_hide_animation(AppWindow& main_window, TransferTasksWindow& tasks_window,
                                      AppState& state) {
  QQuickWindow* window = tasks_window.window();
  if (!window->isVisible()) return;
  if (window->isActive()) main_window.window()->requestActivate();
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

}  // namespace ui
