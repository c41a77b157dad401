#include "ui/shell/window_language.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>
#include <string>

#include "ui/toolkit.h"

namespace ui {

util::Result<void> select_window_language(std::string_view code) {
  // The one translator installed on the application; replaced whole on every selection.
  static std::unique_ptr<QTranslator> installed;
  std::string file = std::string(code);
  for (char& c : file) {
    if (c == '-') c = '_';
  }
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral(":/i18n/kavri_%1.qm").arg(QString::fromStdString(file))))
    return util::fail("no compiled-in window translation for \"" + std::string(code) + "\"");
  KZ_TRY(QQmlEngine * engine, ui_engine());
  if (!QCoreApplication::installTranslator(translator.get()))
    return util::fail("install window translation");
  if (installed) QCoreApplication::removeTranslator(installed.get());
  installed = std::move(translator);
  engine->retranslate();
  return {};
}

}  // namespace ui
