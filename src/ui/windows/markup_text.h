// The glue's template filling offered to the markup as `Kz.format(template, [values])`, so that a
// window fills a translated "{0}" text exactly as the glue does, with the singular form of a
// counted text where the numbers ask for it; and the build's maker name.
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace ui {

class MarkupText : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString maker_name READ maker_name CONSTANT)

 public:
  using QObject::QObject;
  // Each value is shown as its text form.
  Q_INVOKABLE QString format(const QString& text, const QVariantList& values) const;
  // As above, for a counted text: `singular_forms` maps a list of count indexes ("0", "0,1") to the
  // translated form for those counts being singular in the window's language (see
  // `ui::singular_form`); the text is the form for every other case.
  Q_INVOKABLE QString format(const QString& text, const QVariantList& values,
                             const QVariantMap& singular_forms) const;
  // The maker named after the version, a setting of the build.
  QString maker_name() const;
};

// Makes `Kz` known to every markup file of the engine.
void install_markup_text(QQmlEngine& engine);

}  // namespace ui
