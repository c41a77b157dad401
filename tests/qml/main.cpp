// Runs the markup tests against the compiled module, with the providers the windows use.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTranslator>
#include <QtQuickTest>

#include <memory>

#include "ui/windows/toolkit.h"

// What assistive technology sees of an item, through the platform's accessibility interfaces,
// and the window language switched in place as the glue switches it.
class Probe : public QObject {
  Q_OBJECT

 public:
  explicit Probe(QQmlEngine* engine) : QObject(engine), engine_(engine) {}

  Q_INVOKABLE int role(QQuickItem* item) const {
    auto* face = interface_of(item);
    return face ? int(face->role()) : -1;
  }
  Q_INVOKABLE QString name(QQuickItem* item) const {
    auto* face = interface_of(item);
    return face ? face->text(QAccessible::Name) : QString();
  }
  Q_INVOKABLE bool checked(QQuickItem* item) const {
    auto* face = interface_of(item);
    return face && face->state().checked;
  }
  // Replaces a field's whole text as a screen reader does: through the editable-text interface
  // where the item offers one, else by setting its value.
  Q_INVOKABLE void set_text(QQuickItem* item, const QString& text) const {
    auto* face = interface_of(item);
    if (!face) return;
    if (auto* editable = face->editableTextInterface()) {
      const int length = face->textInterface() ? face->textInterface()->characterCount() : 0;
      editable->replaceText(0, length, text);
    } else {
      face->setText(QAccessible::Value, text);
    }
  }
  Q_INVOKABLE QStringList actions(QQuickItem* item) const {
    auto* face = interface_of(item);
    auto* actions = face ? face->actionInterface() : nullptr;
    return actions ? actions->actionNames() : QStringList();
  }
  // Runs the default action, as a screen reader does.
  Q_INVOKABLE void press(QQuickItem* item) const {
    auto* face = interface_of(item);
    if (auto* actions = face ? face->actionInterface() : nullptr)
      actions->doAction(QAccessibleActionInterface::pressAction());
  }
  // The empty code goes back to the markup's own (Chinese) texts.
  Q_INVOKABLE bool select_language(const QString& code) {
    if (code.isEmpty()) {
      if (translator_) QCoreApplication::removeTranslator(translator_.get());
      translator_.reset();
      engine_->retranslate();
      return true;
    }
    auto next = std::make_unique<QTranslator>();
    if (!next->load(QStringLiteral(":/i18n/kavri_%1.qm").arg(code))) return false;
    QCoreApplication::installTranslator(next.get());
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
    translator_ = std::move(next);
    engine_->retranslate();
    return true;
  }

 private:
  // The standard controls expose themselves only once told that assistive technology is active;
  // the offscreen platform never says so, so every look tells them again.
  static QAccessibleInterface* interface_of(QQuickItem* item) {
    if (!item) return nullptr;
    QAccessible::setActive(true);
    return QAccessible::queryAccessibleInterface(item);
  }

  QQmlEngine* engine_;
  std::unique_ptr<QTranslator> translator_;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void applicationAvailable() {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ui::prepare_toolkit();
    QDir().mkpath(QStringLiteral(KAVRI_SCREENSHOT_DIR));
  }
  void qmlEngineAvailable(QQmlEngine* engine) {
    ui::install_image_providers(*engine);
    engine->rootContext()->setContextProperty(QStringLiteral("probe"), new Probe(engine));
    engine->rootContext()->setContextProperty(QStringLiteral("screenshot_dir"),
                                              QStringLiteral(KAVRI_SCREENSHOT_DIR));
  }
};

// Under LeakSanitizer: the software scene graph's per-window raster state is owned by a plugin
// that is unloaded at exit, so its buffers can no longer be traced and show up as leaks.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:QRasterPaintEngine\n"
         "leak:QPaintEngineEx::stroke\n"
         "leak:QBezier::addToPolygon\n"
         "leak:QImage::paintEngine\n"
         "leak:QSGTexture::QSGTexture\n"
         "leak:QSGSoftware\n"
         "leak:libQt6Quick.so\n";
}

QUICK_TEST_MAIN_WITH_SETUP(kavri_markup, Setup)

#include "main.moc"
