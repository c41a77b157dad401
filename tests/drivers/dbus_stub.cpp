// Stand-ins for the desktop's notification service and file manager on a test's own session bus:
// every call is answered and written as one line to the record file. With --accessibility-bus it
// also stands in for the accessibility bus launcher: it names the given bus as the one where
// applications publish their accessible objects, and says that a screen reader is running.
//   kavri-dbus-stub RECORD_FILE [--notifications] [--file-manager] [--accessibility-bus ADDRESS]
// Prints "ready" once its names are taken.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

class Recorder : public QDBusVirtualObject {
 public:
  Recorder(QFile& record, QString interface) : record_(record), interface_(std::move(interface)) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != interface_) return false;
    QStringList fields{message.member()};
    for (const auto& argument : message.arguments()) {
      if (argument.canConvert<QStringList>() && argument.typeId() == QMetaType::QStringList) {
        fields << argument.toStringList().join(u',');
      } else if (argument.typeId() == QMetaType::QString) {
        fields << argument.toString();
      }
    }
    // Line feeds inside a field would split the record; they show as "\n".
    record_.write(fields.join(u'\t').replace(u'\n', QStringLiteral("\\n")).toUtf8() + '\n');
    record_.flush();
    QDBusMessage reply = message.createReply();
    if (message.member() == QStringLiteral("Notify")) reply << 1u;
    connection.send(reply);
    return true;
  }

 private:
  QFile& record_;
  QString interface_;
};

// The launcher's object: the bus address, and the status properties that turn a toolkit's
// accessibility on.
class AccessibilityLauncher : public QDBusVirtualObject {
 public:
  explicit AccessibilityLauncher(QString address) : address_(std::move(address)) {}

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    QDBusMessage reply = message.createReply();
    if (message.interface() == QStringLiteral("org.a11y.Bus") &&
        message.member() == QStringLiteral("GetAddress")) {
      reply << address_;
    } else if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties") &&
               message.member() == QStringLiteral("Get")) {
      reply << QVariant::fromValue(QDBusVariant(true));
    } else if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties") &&
               message.member() == QStringLiteral("GetAll")) {
      reply << QVariantMap{{QStringLiteral("IsEnabled"), true},
                           {QStringLiteral("ScreenReaderEnabled"), true}};
    } else {
      return false;
    }
    connection.send(reply);
    return true;
  }

 private:
  QString address_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() < 2) {
    std::fprintf(stderr,
                 "usage: kavri-dbus-stub RECORD_FILE [--notifications] [--file-manager] "
                 "[--accessibility-bus ADDRESS]\n");
    return 2;
  }
  QFile record(arguments[1]);
  if (!record.open(QIODevice::Append)) return 1;
  auto bus = QDBusConnection::sessionBus();
  Recorder notifications(record, QStringLiteral("org.freedesktop.Notifications"));
  Recorder file_manager(record, QStringLiteral("org.freedesktop.FileManager1"));
  if (arguments.contains(QStringLiteral("--notifications")) &&
      (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"),
                                  &notifications) ||
       !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))) {
    return 1;
  }
  if (arguments.contains(QStringLiteral("--file-manager")) &&
      (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &file_manager) ||
       !bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))) {
    return 1;
  }
  const qsizetype accessibility = arguments.indexOf(QStringLiteral("--accessibility-bus"));
  AccessibilityLauncher launcher(accessibility > 0 ? arguments.value(accessibility + 1)
                                                   : QString());
  if (accessibility > 0 &&
      (accessibility + 1 >= arguments.size() ||
       !bus.registerVirtualObject(QStringLiteral("/org/a11y/bus"), &launcher) ||
       !bus.registerService(QStringLiteral("org.a11y.Bus")))) {
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
