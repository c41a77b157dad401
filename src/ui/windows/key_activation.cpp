#include "ui/windows/key_activation.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace ui {
namespace {

// Looks at a key only once every item on the way from the focused control up to the window's
// root has let it pass: a control, a dialog or a field that handles the key itself keeps it.
class KeyActivation : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat() || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Space)
      return false;
    auto* item = qobject_cast<QQuickItem*>(target);
    QQuickWindow* window = item ? item->window() : nullptr;
    if (!window || item != window->contentItem()) return false;
    QQuickItem* focused = window->activeFocusItem();
    if (!focused || focused == item || !focused->activeFocusOnTab()) return false;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(focused);
    if (!face || face->state().disabled) return false;
    const QAccessible::Role role = face->role();
    if (role == QAccessible::EditableText || role == QAccessible::ComboBox) return false;
    QAccessibleActionInterface* actions = face->actionInterface();
    if (!actions) return false;
    const QStringList names = actions->actionNames();
    // The markup gives every control it makes a press action; a toggle alone is the fallback.
    for (const QString& action :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
      if (names.contains(action)) {
        actions->doAction(action);
        return true;
      }
    }
    return false;
  }
};

}  // namespace

void install_key_activation() {
  static KeyActivation* installed = nullptr;
  auto* application = QCoreApplication::instance();
  if (installed || !application) return;
  installed = new KeyActivation(application);
  application->installEventFilter(installed);
}

}  // namespace ui
