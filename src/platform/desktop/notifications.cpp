#include "platform/desktop/notifications.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

namespace platform {

QString escape_markup(const QString& text) {
  QString escaped;
  escaped.reserve(text.size());
  for (QChar ch : text) {
    if (ch == u'&') {
      escaped += QStringLiteral("&amp;");
    } else if (ch == u'<') {
      escaped += QStringLiteral("&lt;");
    } else if (ch == u'>') {
      escaped += QStringLiteral("&gt;");
    } else {
      escaped += ch;
    }
  }
  return escaped;
}

void send_notification(const QString& title, const QString& body) {
  auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                             QStringLiteral("/org/freedesktop/Notifications"),
                                             QStringLiteral("org.freedesktop.Notifications"),
                                             QStringLiteral("Notify"));
  call << QStringLiteral("RarorUvud") << 0u << QString() << title << escape_markup(body)
       << QStringList() << QVariantMap() << -1;
  // The answer (the notification's number) is of no use here, and a missing service is ignored.
  QDBusConnection::sessionBus().asyncCall(call);
}

void beep() {
  QApplication::beep();
}

}  // namespace platform
