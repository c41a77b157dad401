/*
 * Fills translated templates for the markup and registers the names the markup uses. The counted
 * overload picks a singular text first and then hands it to the plain overload, so both fill
 * placeholders in the same way.
 */
#include "ui/windows/markup_text.h"

#include <QQmlContext>
#include <QtQml>

#include <set>
#include <string>
#include <vector>

#include "ui/localisation/localisation.h"
#include "ui/values/task_status.h"
#include "ui/values/transfer_route.h"
#include "ui/windows/window_language.h"

namespace ui {

QString MarkupText::format(const QString& text, const QVariantList& values) const {
  std::vector<std::string> filled;
  filled.reserve(values.size());
  for (const QVariant& value : values) filled.push_back(value.toString().toStdString());
  return QString::fromStdString(format_translation(text.toStdString(), filled));
}

QString MarkupText::format(const QString& text, const QVariantList& values,
                           const QVariantMap& singular_forms) const {
  std::vector<std::string> filled;
  filled.reserve(values.size());
  for (const QVariant& value : values) filled.push_back(value.toString().toStdString());
  // Entry n of forms and entry n of texts come from the same map item; the index that
  // singular_form returns relies on that.
  std::vector<std::set<size_t>> forms;
  std::vector<QString> texts;
  for (auto it = singular_forms.cbegin(); it != singular_forms.cend(); ++it) {
    forms.push_back(singular_form_indexes(it.key().toStdString()));
    texts.push_back(it.value().toString());
  }
  auto form = singular_form(window_language(), filled, forms);
  // With no matching form the general text is used; an empty map therefore always ends here with
  // text.
  return format(form ? texts[*form] : text, values);
}

QString MarkupText::maker_name() const {
  return QStringLiteral(KAVRI_MAKER_NAME);
}

void install_markup_text(QQmlEngine& engine) {
  engine.rootContext()->setContextProperty(QStringLiteral("Kz"), new MarkupText(&engine));
  // The states and routes the rows carry, by name, for the markup to compare.
  static const bool registered = [] {
    const QString reason = QStringLiteral("values only");
    qmlRegisterUncreatableMetaObject(task_state::staticMetaObject, "Kavri", 1, 0, "TaskState",
                                     reason);
    qmlRegisterUncreatableMetaObject(route::staticMetaObject, "Kavri", 1, 0, "Route", reason);
    return true;
  }();
  (void)registered;
}

}  // namespace ui
