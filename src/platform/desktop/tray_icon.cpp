#include "platform/desktop/tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <iterator>

#include "util/guarded_call.h"

namespace platform {
namespace {

// The toolkit's own icon widget inside an X11 tray, as opposed to a tray the desktop draws.
constexpr auto x11_tray_widget = "QSystemTrayIconSys";

bool shown_in_x11_tray() {
#ifdef __APPLE__
  return false;
#else
  const auto widgets = QApplication::topLevelWidgets();
  return std::any_of(widgets.begin(), widgets.end(), [](const QWidget* widget) {
    return widget->objectName() == QLatin1String(x11_tray_widget);
  });
#endif
}

TrayActivation activation_of(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      // An X11 tray reports the left button as it goes down; its release is watched for apart.
      return shown_in_x11_tray() ? TrayActivation::LeftPress : TrayActivation::LeftRelease;
    case QSystemTrayIcon::DoubleClick:
      return TrayActivation::DoubleClick;
    case QSystemTrayIcon::MiddleClick:
      return TrayActivation::MiddleClick;
    case QSystemTrayIcon::Context:
      return TrayActivation::ContextMenu;
    case QSystemTrayIcon::Unknown:
      break;
  }
  return TrayActivation::Other;
}

template <class T>
std::vector<T> take_all(std::mutex& mutex, std::deque<T>& queue) {
  std::lock_guard lock(mutex);
  std::vector<T> taken(std::make_move_iterator(queue.begin()),
                       std::make_move_iterator(queue.end()));
  queue.clear();
  return taken;
}

// The system draws a menu-bar image from its alpha only; elsewhere the tray shows the colours.
QIcon as_tray_image(QIcon image) {
#ifdef __APPLE__
  image.setIsMask(true);
#endif
  return image;
}

}  // namespace

// The left button's release on the X11 tray's icon widget, except the release that ends a double
// click.
class TrayIcon::ReleaseWatcher : public QObject {
 public:
  explicit ReleaseWatcher(TrayIcon& tray) : tray_(tray) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    return util::call_guarded(
        false, [&] { return watch(watched, event); }, util::ReportToStderr{"tray release watcher"});
  }

 private:
  bool watch(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    if (watched->objectName() != QLatin1String(x11_tray_widget)) return false;
    if (type == QEvent::MouseButtonDblClick) {
      ends_double_click_ = true;
    } else if (ends_double_click_) {
      ends_double_click_ = false;
    } else {
      tray_.push(TrayActivation::LeftRelease);
    }
    return false;
  }

  TrayIcon& tray_;
  bool ends_double_click_ = false;
};

TrayIcon::TrayIcon() {
  static std::atomic<int> next_id{1};
  id_ = next_id++;
}

void TrayIcon::push(TrayActivation activation) {
  {
    std::lock_guard lock(mutex_);
    activations_.push_back(activation);
  }
  if (on_event_) on_event_();
}

TrayIcon::~TrayIcon() {
  icon_.hide();
}

util::Result<std::unique_ptr<TrayIcon>> TrayIcon::create(const QIcon& image, const QString& tooltip,
                                                         const std::vector<TrayMenuEntry>& menu) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return util::fail("no system tray is available");
  std::unique_ptr<TrayIcon> tray(new TrayIcon);
  TrayIcon* self = tray.get();
  QList<QAction*> actions;
  for (const auto& entry : menu) {
    auto* action = new QAction(entry.text, &tray->menu_);
    action->setData(entry.id);
    QObject::connect(action, &QAction::triggered, [self, id = entry.id] {
      util::run_guarded(
          [&] {
            {
              std::lock_guard lock(self->mutex_);
              self->menu_choices_.push_back(id);
            }
            if (self->on_event_) self->on_event_();
          },
          util::ReportToStderr{"tray menu choice"});
    });
    actions.push_back(action);
  }
  tray->menu_.addActions(actions);
  // The toolkit opens this menu on the right button only; a left click arrives as Trigger.
  tray->icon_.setContextMenu(&tray->menu_);
  tray->icon_.setToolTip(tooltip);
  tray->icon_.setIcon(as_tray_image(image));
  QObject::connect(&tray->icon_, &QSystemTrayIcon::activated,
                   [self](QSystemTrayIcon::ActivationReason reason) {
                     util::run_guarded([&] { self->push(activation_of(reason)); },
                                       util::ReportToStderr{"tray activation"});
                   });
#ifndef __APPLE__
  tray->release_watcher_ = std::make_unique<ReleaseWatcher>(*tray);
  QApplication::instance()->installEventFilter(tray->release_watcher_.get());
#endif
  tray->icon_.show();
  return tray;
}

void TrayIcon::set_image(const QIcon& image) {
  icon_.setIcon(as_tray_image(image));
}

void TrayIcon::set_menu_texts(const std::vector<TrayMenuEntry>& menu) {
  for (QAction* action : menu_.actions()) {
    for (const auto& entry : menu) {
      if (action->data().toString() == entry.id) action->setText(entry.text);
    }
  }
}

std::vector<TrayActivation> TrayIcon::take_activations() {
  return take_all(mutex_, activations_);
}

std::vector<QString> TrayIcon::take_menu_choices() {
  return take_all(mutex_, menu_choices_);
}

}  // namespace platform
