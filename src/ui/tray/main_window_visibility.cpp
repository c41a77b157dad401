#include "ui/tray/main_window_visibility.h"

#include <fmt/format.h>

#include <QQuickWindow>

namespace ui {
namespace {

const char* ok_or_error(bool ok) {
  return ok ? "ok" : "error";
}

}  // namespace

void hide_main_window_to_tray(WindowObject& main_window, bool& main_window_hidden,
                              const std::function<void()>& persist_geometry, const LogLine& log) {
  persist_geometry();
  QQuickWindow* window = main_window.window();
  if (window) {
    window->hide();
    main_window_hidden = true;
  }
  log(fmt::format(
      "main window hide-to-tray requested; framework_hide={}; framework_visible={}; "
      "main_window_hidden={}",
      ok_or_error(window != nullptr), window && window->isVisible(), main_window_hidden));
}

bool bring_window_forward(WindowObject& window_object) {
  QQuickWindow* window = window_object.window();
  if (!window) return false;
  window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
  if (!window->handle()) return false;
  window->setVisible(true);
  window->raise();
  window->requestActivate();
  return true;
}

void show_main_window(WindowObject& main_window, bool& main_window_hidden, const LogLine& log) {
  const bool shown = main_window.show().has_value();
  QQuickWindow* window = main_window.window();
  const bool native = bring_window_forward(main_window);
  if (shown || native) main_window_hidden = false;
  log(
      fmt::format("main window show requested; framework_show={}; native_window_available={}; "
                  "framework_visible={}; main_window_hidden={}",
                  ok_or_error(shown), native, window && window->isVisible(), main_window_hidden));
}

}  // namespace ui
