#include "ui/shell/markup_text.h"

#include <QQmlContext>

#include <string>
#include <vector>

#include "ui/shell/localisation.h"

namespace ui {

QString MarkupText::format(const QString& text, const QVariantList& values) const {
  std::vector<std::string> filled;
  filled.reserve(values.size());
  for (const QVariant& value : values) filled.push_back(value.toString().toStdString());
  return QString::fromStdString(format_translation(text.toStdString(), filled));
}

QString MarkupText::maker_name() const {
  return QStringLiteral(KAVRI_MAKER_NAME);
}

void install_markup_text(QQmlEngine& engine) {
  engine.rootContext()->setContextProperty(QStringLiteral("Kz"), new MarkupText(&engine));
}

}  // namespace ui
