/*
 * Keeps the main window's dark-scheme property in step with the system palette, from creation on,
 * through an event filter on the application object.
 */
#include "ui/windows/windows.h"

#include <QCoreApplication>

#include "ui/windows/toolkit.h"

namespace ui {

void AppWindow::created() {
  write<bool>("system_dark_scheme", system_dark_scheme());
  QCoreApplication::instance()->installEventFilter(this);
}

bool AppWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
    run_handler("palette change", [&] { write<bool>("system_dark_scheme", system_dark_scheme()); });
  // The base class still needs the root's close events.
  return WindowObject::eventFilter(watched, event);
}

}  // namespace ui
