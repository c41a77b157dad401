// The shell's operations on the main window and the menu-bar icon that act on the state: showing
// and hiding to the menu bar, the tray icon and its fallback, geometry, the deferred hide.
#pragma once

#include <QWindow>

#include <string>

#include "ui/state/app_state.h"
#include "util/error.h"

namespace ui {

void show_main_window(AppWindow& main_window, AppState& state);
void hide_main_window_to_tray(AppWindow& main_window, AppState& state);

// Creates the menu-bar icon unless it exists.
util::Result<void> ensure_tray_icon(AppState& state);
// The tray menu in the state's current UI language.
void retranslate_tray_menu(AppState& state);
// Without a tray the close action becomes "exit": stored, saved, shown, with a toast.
void fallback_to_exit_when_tray_unavailable(AppWindow& main_window, AppState& state,
                                            const std::string& error);
// Clicks and menu choices of the icon become events of the queue.
void poll_tray_events(AppState& state);

void restore_window_geometry(AppWindow& main_window, AppState& state);
void persist_window_geometry(AppWindow& main_window, AppState& state);
// Moves the window back onto a monitor when none holds it completely.
void keep_window_visible_on_monitor(AppWindow& main_window);

// The launcher's progress bar from the transfer rows, sent only when it changes.
void update_shell_taskbar_progress(AppState& state);

// Centres the window on the owner's current monitor (else its first).
void center_window_on_owner_monitor(QWindow& window, const QWindow& owner);
// Keeps the popup above its owner and moving with it: an AppKit child window on macOS, a transient
// window for the window manager elsewhere.
void configure_owned_popup_window_macos(QWindow& owner, QWindow& popup);

enum class DeferredWindowAction { Hide };

// Hides the main window once the current callback has returned.
void defer_window_action(AppWindow& main_window);

}  // namespace ui
