// The icon animation while transfers run: which phase the window and menu-bar icons show, and
// redrawing them.
#pragma once

#include <QString>
#include <QWindow>

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/desktop/tray_icon.h"
#include "ui/values/task_status.h"

namespace ui {

// A task status under which the icons animate.
bool animates_icons(TaskStatus task_status);

// One tick of the animation. `started` and `phase` are the remembered animation start and shown
// phase; the result is the phase to redraw with, none when the icons stay as they are. The phase
// advances every 120 ms from the start of the activity; the first idle tick redraws phase 0.
std::optional<std::uint8_t> advance_icon_animation(
    bool active, std::chrono::steady_clock::time_point now,
    std::optional<std::chrono::steady_clock::time_point>& started,
    std::optional<std::uint8_t>& phase);

// Draws the 32 px icon at the phase onto the window (when given) and the menu-bar icon (when
// there is one). A picture that cannot be made leaves both as they were.
void redraw_application_icons(QWindow* window, platform::TrayIcon* menu_bar_icon,
                              std::uint8_t phase);

// One tick of the shell for both icons: `active` while a staging upload runs or some task's status
// animates the icons; the two remembered values as for advance_icon_animation.
void update_application_icons(QWindow* window, platform::TrayIcon* menu_bar_icon, bool active,
                              std::chrono::steady_clock::time_point now,
                              std::optional<std::chrono::steady_clock::time_point>& started,
                              std::optional<std::uint8_t>& phase);

}  // namespace ui
