#include "desktop_session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSystemTrayIcon>

#include <sys/prctl.h>

#include <csignal>
#include <stdexcept>
#include <thread>

namespace desktop_test {

// Starts the program and throws if it isn't running within 10 s. Its error output goes straight to
// the test's own, so read_line() sees standard output alone.
Child::Child(const QString& program, const QStringList& arguments) {
  process_.setProgram(program);
  process_.setArguments(arguments);
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // A test that dies leaves no X server or bus behind on the shared machine.
  process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
  process_.start();
  if (!process_.waitForStarted(10000)) {
    throw std::runtime_error("could not start " + program.toStdString());
  }
}

// Asks politely first and kills after 5 s, so a stuck helper delays the shutdown but can't block
// it for good.
Child::~Child() {
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

// At the deadline it returns whatever has arrived, which may be empty; callers treat an empty or
// unexpected line as a failed start.
QString Child::read_line() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!process_.canReadLine() && std::chrono::steady_clock::now() < deadline) {
    process_.waitForReadyRead(100);
  }
  return QString::fromUtf8(process_.readLine()).trimmed();
}

// The condition is tested before the clock, so it is looked at at least once even with a zero
// limit. Events are processed between looks because the awaited change may itself depend on the
// event loop.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void run_events_for(std::chrono::milliseconds duration) {
  // The condition never holds, so the full duration passes and the false result is expected.
  wait_until([] { return false; }, duration);
}

QStringList record_lines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  // Text ending in a newline splits into one empty piece too many: "a\nb\n" gives "a", "b" and "",
  // and the last is dropped.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

DesktopSession& DesktopSession::get() {
  static DesktopSession session;
  return session;
}

void DesktopSession::start() {
  // --nofork keeps the daemon as the direct child, so ending the Child ends the bus. Descriptor 1
  // is the pipe that read_line() reads.
  bus_ = std::make_unique<Child>(
      "dbus-daemon", QStringList{"--session", "--nofork", "--nopidfile", "--print-address=1"});
  bus_address_ = bus_->read_line();
  if (bus_address_.isEmpty()) throw std::runtime_error("the session bus gave no address");
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus_address_.toUtf8());

  // The server names its display on the given descriptor once it takes connections.
  x_server_ = std::make_unique<Child>(
      "Xvfb", QStringList{QString::fromStdString(display_slot_.name()), "-displayfd", "1",
                          "-screen", "0", "400x200x24", "-nolisten", "tcp"});
  const QString number = x_server_->read_line();
  if (number.isEmpty()) throw std::runtime_error("the X server named no display");
  display_ = ":" + number;
  qputenv("DISPLAY", display_.toUtf8());
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("QT_QUICK_BACKEND", "software");

  const QString runtime = temporary_path("runtime");
  QDir().mkpath(runtime);
  // The XDG rules want the runtime directory open to its owner alone.
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());

  const QString bin = temporary_path("bin");
  QDir().mkpath(bin);
  QFile opener(bin + "/xdg-open");
  if (!opener.open(QIODevice::WriteOnly)) throw std::runtime_error("could not write xdg-open");
  // Each run appends one line: the argument count, then the arguments after TABs. One argument "x"
  // is recorded as "1", a TAB and "x". The count shows whether an address was split or extra
  // arguments were passed.
  opener.write(QStringLiteral("#!/bin/sh\n"
                              "line=\"$#\"\n"
                              "for argument; do line=\"$line\t$argument\"; done\n"
                              "printf '%s\\n' \"$line\" >> '%1'\n")
                   .arg(opener_record())
                   .toUtf8());
  // Closing flushes the script and drops the write handle; Linux refuses to execute a file that is
  // still open for writing.
  opener.close();
  opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Placed in front, so this script is found before an installed `xdg-open`.
  qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toUtf8());

  notifications_ = std::make_unique<Child>(KAVRI_DBUS_STUB,
                                           QStringList{notification_record(), "--notifications"});
  if (notifications_->read_line() != "ready") {
    throw std::runtime_error("the notification stand-in did not start");
  }
  application_ = std::make_unique<QApplication>(argc_, argv_);
}

// Reverse of the start order: the application lets go of its display and bus connections before
// the servers behind them end.
void DesktopSession::stop() {
  application_.reset();
  notifications_.reset();
  x_server_.reset();
  bus_.reset();
}

std::unique_ptr<Child> DesktopSession::start_tray_host() {
  auto host = std::make_unique<Child>(
      "trayer", QStringList{"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width",
                            "120", "--heighttype", "pixel", "--height", "40", "--transparent",
                            "false", "--tint", "0x404040", "--SetDockType", "false"});
  // The tray host prints no ready line, so readiness is judged by the toolkit seeing a tray. On
  // failure the exception destroys `host`, which ends the process.
  if (!wait_until([] { return QSystemTrayIcon::isSystemTrayAvailable(); })) {
    throw std::runtime_error("the tray host did not come up");
  }
  return host;
}

std::unique_ptr<Child> DesktopSession::start_file_manager(const QString& record) {
  auto stub = std::make_unique<Child>(KAVRI_DBUS_STUB, QStringList{record, "--file-manager"});
  if (stub->read_line() != "ready") throw std::runtime_error("the file manager did not start");
  return stub;
}

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { DesktopSession::get().start(); }
  void TearDown() override { DesktopSession::get().stop(); }
};

// Registered during static initialisation, ahead of the test run. The test framework owns the
// object and deletes it; the variable exists to make the call happen.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

}  // namespace desktop_test
