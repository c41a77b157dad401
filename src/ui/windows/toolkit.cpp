/*
 * Builds the shared markup engine on first use and equips it. The style is set before the engine
 * exists, because Qt Quick Controls takes it only before its types are loaded; import path,
 * providers and Kz follow before any caller gets the engine.
 */
#include "ui/windows/toolkit.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QQmlEngineExtensionPlugin>
#include <QQuickStyle>

#include "ui/windows/glyph_provider.h"
#include "ui/windows/image_store.h"
#include "ui/windows/key_activation.h"
#include "ui/windows/markup_text.h"

// Must stay outside any namespace, as the macro declares the static plugin's global symbols.
Q_IMPORT_QML_PLUGIN(KavriPlugin)

namespace ui {

void prepare_toolkit() {
  QQuickStyle::setStyle(QStringLiteral("Universal"));
}

void install_image_providers(QQmlEngine& engine) {
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.addImageProvider(QStringLiteral("kavri"), new ImageStoreProvider());
  engine.addImageProvider(QStringLiteral("glyph"), new GlyphProvider());
  install_markup_text(engine);
  install_key_activation();
}

util::Result<QQmlEngine*> ui_engine() {
  // Becomes null when the application object deletes the engine, so no dangling pointer is
  // returned.
  static QPointer<QQmlEngine> engine;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return util::fail("no UI backend: the GUI application does not exist");
  if (!engine) {
    prepare_toolkit();
    // Owned by the application, so it ends with the event loop's application object.
    engine = new QQmlEngine(QCoreApplication::instance());
    install_image_providers(*engine);
  }
  return engine.data();
}

bool system_dark_scheme() {
  QPalette palette = QGuiApplication::palette();
  return palette.color(QPalette::WindowText).lightness() >
         palette.color(QPalette::Window).lightness();
}

}  // namespace ui
