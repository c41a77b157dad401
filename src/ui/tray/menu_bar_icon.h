// The menu-bar icon of the desktop application: building it once, and turning its clicks and menu
// choices into requests for the event queue.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <memory>

#include "platform/desktop/tray_icon.h"
#include "ui/values/callbacks.h"
#include "util/error.h"

namespace ui {

// What a click or a menu choice asks the application to do.
enum class TrayRequest { ToggleMainWindow, QuitRequested };

// The 32 px icon picture at an animation phase.
util::Result<QIcon> make_tray_icon(unsigned phase);

// Creates the icon into `menu_bar_icon` unless one is there already, its menu texts translated. The
// errors begin with "could not create tray image: " or "could not create system tray icon: " and
// leave `menu_bar_icon` empty; building the menu itself cannot fail.
util::Result<void> ensure_tray_icon(std::unique_ptr<platform::TrayIcon>& menu_bar_icon,
                                    const Translate& translate, const LogLine& log);

// Translates the menu texts again, after a change of the UI language. Does nothing without an icon.
void retranslate_tray_menu(platform::TrayIcon* menu_bar_icon, const Translate& translate);

// Takes every click and menu choice since the last poll, clicks first, and hands each one that asks
// for something to `push`. Does nothing without an icon.
void poll_tray_events(platform::TrayIcon* menu_bar_icon,
                      const std::function<void(TrayRequest)>& push, const LogLine& log);

}  // namespace ui
