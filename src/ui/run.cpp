/*
 * Creates the Qt application and its windows, ties the transfer-tasks window to the main one and
 * runs the event loop until it ends. The windows belong to locals of `run`, while the handlers
 * reach them through weak handles. The application object has to exist before the icon and the
 * windows are made.
 */
#include "ui/run.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <memory>

#include "ui/display_check.h"
#include "ui/glyph_provider.h"
#include "ui/windows.h"

namespace ui {
namespace {

// The frame's own wiring until the full application shell takes over: page choice and the
// transfer-tasks window's visibility.
void bind_frame(AppWindow& main_window, TransferTasksWindow& tasks_window) {
  // Weak handles, because a window that stores a handler owning that same window would never be
  // destroyed.
  auto main_handle = main_window.as_weak();
  auto tasks_handle = tasks_window.as_weak();
  main_window.on_select_page([main_handle](const QString& page) {
    auto window = main_handle.upgrade();
    if (!window) return;
    // Compared before the page is written, or the two would always be equal. Choosing the current
    // page again keeps the tap count; moving to another page clears it.
    if (page != window->get_current_page()) window->set_settings_tap_count(0);
    window->set_current_page(page);
  });
  main_window.on_open_transfer_task_window([main_handle, tasks_handle] {
    auto window = main_handle.upgrade();
    auto tasks = tasks_handle.upgrade();
    if (!window || !tasks) return;
    tasks->set_shown(true);
    tasks->window()->show();
    window->set_task_window_visible(true);
  });
  // Undoes all three changes of the opening handler; the main window's flag must keep matching the
  // real visibility.
  auto hide_tasks = [main_handle, tasks_handle] {
    auto window = main_handle.upgrade();
    auto tasks = tasks_handle.upgrade();
    if (!window || !tasks) return;
    tasks->set_shown(false);
    tasks->window()->hide();
    window->set_task_window_visible(false);
  };
  tasks_window.on_hide_task_window(hide_tasks);
  tasks_window.on_auto_hide_task_window(hide_tasks);
}

}  // namespace

util::Result<void> run() {
  // Checked first, since QGuiApplication ends the process itself when it finds no display to
  // connect to.
  if (auto missing = missing_display(display_environment())) return util::fail(*missing);
  // Static because QGuiApplication keeps using argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "kavri-zori";
  static char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("RarorUvud"));
  QGuiApplication::setWindowIcon(
      QIcon(QPixmap::fromImage(render_glyph(QStringLiteral("app_icon"), QSize(256, 256)))));

  // Declared after `app`, so every return, early ones included, destroys the windows before the
  // application.
  std::shared_ptr<AppWindow> main_window;
  std::shared_ptr<TransferTasksWindow> tasks_window;
  std::shared_ptr<IncomingRequestWindow> request_window;
  std::shared_ptr<QuitConfirmationWindow> quit_window;
  KZ_TRY(main_window, util::with_context(AppWindow::create(), "create main window"));
  KZ_TRY(tasks_window,
         util::with_context(TransferTasksWindow::create(), "create transfer task window"));
  KZ_TRY(request_window,
         util::with_context(IncomingRequestWindow::create(), "create incoming request window"));
  KZ_TRY(quit_window,
         util::with_context(QuitConfirmationWindow::create(), "create quit confirmation window"));
  // The incoming requests are one model shown by both windows.
  tasks_window->set_incoming_requests(main_window->get_incoming_requests());
  tasks_window->window()->setTransientParent(main_window->window());
  main_window->set_app_version(QStringLiteral(KAVRI_VERSION));
  main_window->set_tray_supported(false);
  bind_frame(*main_window, *tasks_window);
  KZ_TRY_VOID(main_window->show());
  // Blocks until the application quits; the exit code is dropped.
  QGuiApplication::exec();
  return {};
}

}  // namespace ui
