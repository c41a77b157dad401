#include "ui/windows/window_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <string>

#include "ui/windows/toolkit.h"

namespace ui {
namespace {

// The toolkit's own texts (its file dialogs' buttons and labels) in the language, from the
// translations the system installs beside the toolkit; none when that language's file is missing,
// and then those few texts stay in English.
std::unique_ptr<QTranslator> toolkit_translation(const QString& file) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qt_") + file,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return nullptr;
  return translator;
}

std::string& selected_language() {
  static std::string code = "zh-CN";
  return code;
}

}  // namespace

const std::string& window_language() {
  return selected_language();
}

util::Result<void> select_window_language(std::string_view code) {
  // The translators installed on the application; replaced whole on every selection.
  static std::unique_ptr<QTranslator> installed;
  static std::unique_ptr<QTranslator> installed_toolkit;
  std::string file = std::string(code);
  for (char& c : file) {
    if (c == '-') c = '_';
  }
  const QString name = QString::fromStdString(file);
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral(":/i18n/kavri_%1.qm").arg(name)))
    return util::fail("no compiled-in window translation for \"" + std::string(code) + "\"");
  KZ_TRY(QQmlEngine * engine, ui_engine());
  auto toolkit = toolkit_translation(name);
  // Installed first, so that the program's own table, installed after it, is searched first.
  if (toolkit && !QCoreApplication::installTranslator(toolkit.get())) toolkit.reset();
  if (!QCoreApplication::installTranslator(translator.get())) {
    if (toolkit) QCoreApplication::removeTranslator(toolkit.get());
    return util::fail("install window translation");
  }
  if (installed) QCoreApplication::removeTranslator(installed.get());
  if (installed_toolkit) QCoreApplication::removeTranslator(installed_toolkit.get());
  installed = std::move(translator);
  installed_toolkit = std::move(toolkit);
  selected_language() = std::string(code);
  engine->retranslate();
  return {};
}

}  // namespace ui
