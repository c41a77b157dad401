#include "ui/tray/shell_actions.h"

#include <fmt/format.h>

#ifdef __APPLE__
#include <objc/message.h>
#include <objc/runtime.h>
#endif

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>

#include <thread>
#include <vector>

#include "platform/desktop/launcher_progress.h"
#include "ui/localisation/localisation.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/settings/window_geometry.h"
#include "ui/tray/dock_progress.h"
#include "ui/tray/main_window_visibility.h"
#include "ui/tray/menu_bar_icon.h"
#include "ui/windows/handler_guard.h"
#include "ui/windows/windows.h"

namespace ui {
namespace {

void lifecycle(const std::string& line) {
  ui_lifecycle_log(line);
}

Translate translator(const AppState& state) {
  std::string language = state.language();
  return [language](const QString& source) {
    return QString::fromStdString(ui_text(language, source.toStdString()));
  };
}

double scale_of(const QWindow& window) {
  return window.devicePixelRatio();
}

PhysicalPoint physical_position(const QWindow& window) {
  double scale = scale_of(window);
  return {physical_from_logical(window.x(), scale), physical_from_logical(window.y(), scale)};
}

PhysicalSize physical_size(const QWindow& window) {
  double scale = scale_of(window);
  return {static_cast<uint32_t>(std::max(0, physical_from_logical(window.width(), scale))),
          static_cast<uint32_t>(std::max(0, physical_from_logical(window.height(), scale)))};
}

void set_physical_position(QWindow& window, PhysicalPoint point) {
  double scale = scale_of(window);
  window.setPosition(static_cast<int>(point.x / scale), static_cast<int>(point.y / scale));
}

// Every screen's origin and extent in physical pixels, and the window's own screen among them.
std::vector<MonitorArea> monitors(const QWindow& window, std::optional<size_t>& current) {
  std::vector<MonitorArea> areas;
  const auto screens = QGuiApplication::screens();
  for (int i = 0; i < screens.size(); ++i) {
    QScreen* screen = screens[i];
    double scale = screen->devicePixelRatio();
    QRect bounds = screen->geometry();
    areas.push_back(
        {{physical_from_logical(bounds.x(), scale), physical_from_logical(bounds.y(), scale)},
         {static_cast<uint32_t>(physical_from_logical(bounds.width(), scale)),
          static_cast<uint32_t>(physical_from_logical(bounds.height(), scale))}});
    if (screen == window.screen()) current = static_cast<size_t>(i);
  }
  return areas;
}

}  // namespace

void show_main_window(AppWindow& main_window, AppState& state) {
  show_main_window(main_window, state.main_window_hidden, lifecycle);
}

void hide_main_window_to_tray(AppWindow& main_window, AppState& state) {
  hide_main_window_to_tray(
      main_window, state.main_window_hidden, [&] { persist_window_geometry(main_window, state); },
      lifecycle);
}

util::Result<void> ensure_tray_icon(AppState& state) {
  return ensure_tray_icon(state.menu_bar_icon, translator(state), lifecycle);
}

void retranslate_tray_menu(AppState& state) {
  retranslate_tray_menu(state.menu_bar_icon.get(), translator(state));
}

void fallback_to_exit_when_tray_unavailable(AppWindow& main_window, AppState& state,
                                            const std::string& error) {
  std::string previous = main_window.get_close_action().toStdString();
  bool was_tray = previous == "tray";
  if (was_tray) {
    main_window.set_close_action(QStringLiteral("exit"));
    state.settings["closeAction"] = "exit";
    state.persist_settings();
    const char* notice = "托盘图标不可用，关闭主窗口时将退出程序。";
    state.status_text = notice;
    show_toast(state, notice);
  }
  state.tray_fallback_applied = true;
  state.menu_bar_icon.reset();
  if (state.main_window_hidden) show_main_window(main_window, state);
  ui_lifecycle_log(fmt::format(
      "tray icon unavailable; close_action={}; fallback_applied={}; reason={}; shell={}", previous,
      was_tray, error, "unsupported"));
}

void poll_tray_events(AppState& state) {
  poll_tray_events(
      state.menu_bar_icon.get(),
      [&](TrayRequest request) {
        if (request == TrayRequest::ToggleMainWindow)
          push_event(state.events, UiEvent::ToggleMainWindow{});
        else
          push_event(state.events, UiEvent::QuitRequested{});
      },
      lifecycle);
}

void restore_window_geometry(AppWindow& main_window, AppState& state) {
  QWindow* window = main_window.window();
  auto stored = stored_window_geometry(state.settings);
  if (stored.position) set_physical_position(*window, *stored.position);
  if (stored.size) {
    double scale = scale_of(*window);
    window->resize(static_cast<int>(stored.size->width / scale),
                   static_cast<int>(stored.size->height / scale));
  }
}

void persist_window_geometry(AppWindow& main_window, AppState& state) {
  QWindow* window = main_window.window();
  store_window_geometry(state.settings, physical_position(*window), physical_size(*window));
  state.persist_settings();
}

void keep_window_visible_on_monitor(AppWindow& main_window) {
  QWindow* window = main_window.window();
  std::optional<size_t> current;
  auto areas = monitors(*window, current);
  auto moved =
      position_kept_on_monitor(physical_position(*window), physical_size(*window), areas, current);
  if (moved) set_physical_position(*window, *moved);
}

void center_window_on_owner_monitor(QWindow& window, const QWindow& owner) {
  std::optional<size_t> current;
  auto areas = monitors(owner, current);
  auto monitor = chosen_monitor(areas, current);
  if (!monitor) return;
  set_physical_position(window, centered_on_monitor(*monitor, physical_size(window)));
}

void configure_owned_popup_window_macos(QWindow& owner, QWindow& popup) {
#ifdef __APPLE__
  // Both native handles are AppKit views; their windows take the popup as a child, ordered above.
  using Send = void* (*)(void*, SEL);
  using SendChild = void (*)(void*, SEL, void*, long);
  void* owner_view = reinterpret_cast<void*>(owner.winId());
  void* popup_view = reinterpret_cast<void*>(popup.winId());
  if (!owner_view || !popup_view) return;
  auto send = reinterpret_cast<Send>(objc_msgSend);
  void* owner_window = send(owner_view, sel_registerName("window"));
  void* popup_window = send(popup_view, sel_registerName("window"));
  if (!owner_window || !popup_window) return;
  reinterpret_cast<SendChild>(objc_msgSend)(
      owner_window, sel_registerName("addChildWindow:ordered:"), popup_window, 1);
#else
  popup.setTransientParent(&owner);
#endif
}

void update_shell_taskbar_progress(AppState& state) {
  // One launcher entry per process: what it last showed is remembered across ticks.
  static platform::LauncherProgress launcher;
  std::vector<TransferRow> rows;
  const auto& model = *state.models.transfers;
  for (int k = 0; k < model.count(); ++k) rows.push_back(model.row(k));
  update_taskbar_progress(rows, state.icon_phase, state.dock_progress_kind,
                          state.dock_progress_value, launcher);
}

void defer_window_action(AppWindow& main_window) {
  ui_lifecycle_log("deferred window action queued: Hide");
  auto* application = QCoreApplication::instance();
  if (!application) {
    ui_lifecycle_log("could not queue deferred window action Hide: no running event loop");
    return;
  }
  auto weak = main_window.as_weak();
  auto queued_on = std::this_thread::get_id();
  bool queued = QMetaObject::invokeMethod(
      application,
      [weak, queued_on] {
        run_handler("deferred window action", [&] {
          auto window = weak.upgrade();
          if (!window || std::this_thread::get_id() != queued_on) {
            ui_lifecycle_log("deferred window action dropped: Hide; window handle expired");
            return;
          }
          QQuickWindow* native = window->window();
          ui_lifecycle_log(
              fmt::format("deferred window action executing: Hide; framework_visible_before={}",
                          native->isVisible()));
          native->hide();
          ui_lifecycle_log(fmt::format("deferred hide completed; hide_result=ok; visible_after={}",
                                       native->isVisible()));
        });
      },
      Qt::QueuedConnection);
  if (!queued)
    ui_lifecycle_log("could not queue deferred window action Hide: the event loop refused it");
}

}  // namespace ui
