// The five window objects of the desktop application, each over its root in the markup.
#pragma once

#include <QEvent>

#include "ui/windows/window_interfaces.h"
#include "ui/windows/window_object.h"

namespace ui {

// The main window: navigation, pages, dialogs and overlays.
class AppWindow : public WindowObject {
  Q_OBJECT
  KZ_WINDOW_CLASS_BODY(AppWindow, "AppWindow.qml", KZ_APP_WINDOW_PROPERTIES,
                       KZ_APP_WINDOW_CALLBACKS)

 protected:
  // Runs inside create(), after the root is loaded and the empty models are installed, so
  // properties can already be written.
  void created() override;
  // Receives the application's events from created() on and the root's once a close handler is
  // set; whatever it does not pass to the base never reaches that handler.
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Adds nothing to the base but its two tables; create() fails when the markup lacks a name they
// list.
class TransferTasksWindow : public WindowObject {
  Q_OBJECT
  KZ_WINDOW_CLASS_BODY(TransferTasksWindow, "TransferTasksWindow.qml",
                       KZ_TRANSFER_TASKS_WINDOW_PROPERTIES, KZ_TRANSFER_TASKS_WINDOW_CALLBACKS)
};

class IncomingRequestWindow : public WindowObject {
  Q_OBJECT
  KZ_WINDOW_CLASS_BODY(IncomingRequestWindow, "IncomingRequestWindow.qml",
                       KZ_INCOMING_REQUEST_WINDOW_PROPERTIES, KZ_INCOMING_REQUEST_WINDOW_CALLBACKS)
};

class QuitConfirmationWindow : public WindowObject {
  Q_OBJECT
  KZ_WINDOW_CLASS_BODY(QuitConfirmationWindow, "QuitConfirmationWindow.qml",
                       KZ_QUIT_CONFIRMATION_WINDOW_PROPERTIES,
                       KZ_QUIT_CONFIRMATION_WINDOW_CALLBACKS)
};

// The constructor is private, so an instance comes from create(), already loaded.
class AnnouncementWindow : public WindowObject {
  Q_OBJECT
  KZ_WINDOW_CLASS_BODY(AnnouncementWindow, "AnnouncementWindow.qml",
                       KZ_ANNOUNCEMENT_WINDOW_PROPERTIES, KZ_ANNOUNCEMENT_WINDOW_CALLBACKS)
};

}  // namespace ui
