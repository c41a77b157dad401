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

QUICK_TEST_MAIN_WITH_SETUP(kavri_markup, Setup)

#include "main.moc"
