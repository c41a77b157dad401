#include "ui/tray/application_icons.h"

#include <algorithm>
#include <array>

#include "ui/tray/menu_bar_icon.h"

namespace ui {

bool animates_icons(TaskStatus task_status) {
  return is_busy(task_status);
}

std::optional<std::uint8_t> advance_icon_animation(
    bool active, std::chrono::steady_clock::time_point now,
    std::optional<std::chrono::steady_clock::time_point>& started,
    std::optional<std::uint8_t>& phase) {
  if (!active) {
    started.reset();
    if (!phase) return std::nullopt;
    phase.reset();
    return 0;
  }
  if (!started) started = now;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - *started);
  const auto current = static_cast<std::uint8_t>((elapsed.count() / 120) % 8);
  if (phase == current) return std::nullopt;
  phase = current;
  return current;
}

void redraw_application_icons(QWindow* window, platform::TrayIcon* menu_bar_icon,
                              std::uint8_t phase) {
  auto icon = make_tray_icon(phase);
  if (!icon) return;
  if (window) window->setIcon(*icon);
  if (menu_bar_icon) menu_bar_icon->set_image(*icon);
}

void update_application_icons(QWindow* window, platform::TrayIcon* menu_bar_icon, bool active,
                              std::chrono::steady_clock::time_point now,
                              std::optional<std::chrono::steady_clock::time_point>& started,
                              std::optional<std::uint8_t>& phase) {
  if (auto redraw = advance_icon_animation(active, now, started, phase)) {
    redraw_application_icons(window, menu_bar_icon, *redraw);
  }
}

}  // namespace ui
