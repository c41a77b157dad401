#include "ui/windows/window_object.h"

#include <QByteArray>
#include <QEvent>
#include <QJSValue>
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QUrl>

#include "ui/windows/toolkit.h"

namespace ui {

WindowObject::~WindowObject() {
  // The root's elements still reference the models and images; they go first.
  root_.reset();
  for (auto& [name, image] : images_) ImageStore::instance().release(image);
}

util::Result<void> WindowObject::show() {
  root_->show();
  return {};
}

void WindowObject::on_close_request(std::function<CloseResponse()> handler) {
  if (!close_handler_) root_->installEventFilter(this);
  close_handler_ = std::move(handler);
}

bool WindowObject::eventFilter(QObject* watched, QEvent* event) {
  if (watched == root_.get() && event->type() == QEvent::Close && close_handler_) {
    // The window stays open unless the handler asks to hide it; it is never destroyed here.
    event->ignore();
    auto handler = close_handler_;
    if (call_handler("close request", CloseResponse::KeepShown, handler) == CloseResponse::Hide)
      root_->hide();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

util::Result<void> WindowObject::load(const Interface& interface) {
  KZ_TRY(QQmlEngine * engine, ui_engine());
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
  QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Kavri/") + interface.file));
  if (component.isError()) return util::fail(component.errorString().trimmed().toStdString());
  std::unique_ptr<QObject> object(component.createWithInitialProperties(
      {{QStringLiteral("glue"), QVariant::fromValue<QObject*>(this)}}));
  if (!object) return util::fail(component.errorString().trimmed().toStdString());
  auto* window = qobject_cast<QQuickWindow*>(object.get());
  if (!window) return util::fail(std::string(interface.file) + " is not a window");
  object.release();
  root_.reset(window);

  const QMetaObject* markup = root_->metaObject();
  for (const char* name : interface.properties) {
    if (markup->indexOfProperty(name) < 0)
      return util::fail(std::string("the markup lacks the property ") + name);
  }
  for (const char* name : interface.queries) {
    bool found = false;
    for (int i = 0; i < markup->methodCount() && !found; ++i)
      found = markup->method(i).name() == name;
    if (!found) return util::fail(std::string("the markup lacks the callback ") + name);
  }

  const QMetaObject* self = metaObject();
  for (int i = self->methodOffset(); i < self->methodCount(); ++i) {
    QMetaMethod relay = self->method(i);
    if (!relay.name().startsWith("relay_")) continue;
    QByteArray signature = relay.methodSignature().mid(int(qstrlen("relay_")));
    int signal = markup->indexOfSignal(signature.constData());
    if (signal < 0) return util::fail("the markup lacks the callback " + signature.toStdString());
    // Queued: a handler never runs inside the markup's own evaluation and never re-enters the
    // glue while it is publishing.
    QObject::connect(root_.get(), markup->method(signal), this, relay, Qt::QueuedConnection);
  }
  return {};
}

QStringList WindowObject::string_list(const QVariant& value) {
  if (value.canConvert<QJSValue>() && value.metaType() == QMetaType::fromType<QJSValue>())
    return value.value<QJSValue>().toVariant().toStringList();
  return value.toStringList();
}

QVariant WindowObject::property_value(const char* name) const {
  auto found = properties_by_name_.find(name);
  if (found == properties_by_name_.end()) {
    const QMetaObject* markup = root_->metaObject();
    int index = markup->indexOfProperty(name);
    // A name the markup does not declare is read as QObject reads a dynamic property.
    if (index < 0) return root_->property(name);
    found = properties_by_name_.emplace(name, markup->property(index)).first;
  }
  return found->second.read(root_.get());
}

void WindowObject::write_variant(const char* name, const QVariant& value) {
  // QQmlProperty replaces a binding the property had, as an assignment in the markup would.
  QQmlProperty(root_.get(), QString::fromLatin1(name)).write(value);
}

}  // namespace ui
