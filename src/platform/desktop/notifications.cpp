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
  // The icon and the entry as installed (share/icons/hicolor, share/applications), by name, so
  // that the notification shows the application's icon and groups under its entry.
  call << QStringLiteral("RarorUvud") << 0u << QStringLiteral("kavri-zori") << title
       << escape_markup(body) << QStringList()
       << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("kavri-zori")}} << -1;
  // The answer (the notification's number) is of no use here, and a missing service is ignored.
  QDBusConnection::sessionBus().asyncCall(call);
}

void beep() {
  QApplication::beep();
}

}  // namespace platform
