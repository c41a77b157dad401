// The glue's template filling offered to the markup as `Kz.format(template, [values])`, so that a
// window fills a translated "{0}" text exactly as the glue does; and the build's maker name.
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

namespace ui {

class MarkupText : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString maker_name READ maker_name CONSTANT)

 public:
  using QObject::QObject;
  // Each value is shown as its text form.
  Q_INVOKABLE QString format(const QString& text, const QVariantList& values) const;
  // The maker named after the version, a setting of the build.
  QString maker_name() const;
};

// Makes `Kz` known to every markup file of the engine.
void install_markup_text(QQmlEngine& engine);

}  // namespace ui
