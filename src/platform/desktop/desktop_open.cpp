#include "platform/desktop/desktop_open.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "util/guarded_call.h"

namespace platform {
namespace {

// An absolute path, or a URL with a scheme of at least two letters (so "C:" is no scheme): either
// way the opener cannot read the argument as an option.
bool openable(const QString& target) {
  if (target.startsWith(u'/')) return true;
  const QUrl url(target, QUrl::StrictMode);
  return url.isValid() && !url.isRelative() && url.scheme().size() > 1;
}

}  // namespace

bool open_with_desktop(const QString& target) {
  if (!openable(target)) return false;
#ifdef __APPLE__
  return QProcess::startDetached(QStringLiteral("open"), {target});
#else
  return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
#endif
}

void reveal_in_file_manager(const QString& path) {
#ifdef __APPLE__
  QProcess::startDetached(QStringLiteral("open"), {QStringLiteral("-R"), path});
#else
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a session bus the call below never reports back: open the folder at once instead.
  if (!bus.isConnected()) {
    open_with_desktop(QFileInfo(absolute).absolutePath());
    return;
  }
  auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                             QStringLiteral("/org/freedesktop/FileManager1"),
                                             QStringLiteral("org.freedesktop.FileManager1"),
                                             QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                   [absolute](QDBusPendingCallWatcher* finished) {
                     util::run_guarded(
                         [&] {
                           if (finished->isError())
                             open_with_desktop(QFileInfo(absolute).absolutePath());
                         },
                         util::ReportToStderr{"file manager reveal"});
                     finished->deleteLater();
                   });
#endif
}

}  // namespace platform
