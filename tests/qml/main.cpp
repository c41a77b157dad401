// Runs the markup tests against the compiled module, with the providers the windows use.
#include <QDir>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQuickTest>

#include "ui/toolkit.h"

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
