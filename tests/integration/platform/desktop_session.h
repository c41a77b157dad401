// A desktop of the test's own: a private session bus with stand-in notification service, an X
// server on a free display, a recording `xdg-open` first on the search path, and the application
// object over them. Everything talks over unix sockets only.
#pragma once

#include <QApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

#include "support/process.h"
#include "support/x_display.h"

namespace desktop_test {

// A child process that is ended when the owner goes.
class Child {
 public:
  Child(const QString& program, const QStringList& arguments);
  ~Child();
  QProcess& process() { return process_; }
  // Reads one line of its standard output, waiting up to 10 s.
  QString read_line();

 private:
  QProcess process_;
};

// Runs the event loop until `done` holds, for at most `limit`.
bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs the event loop for a while, as the application would between two looks at something.
void run_events_for(std::chrono::milliseconds duration);

// The source text as the glue's translation, for tests that read the source texts.
inline QString untranslated(const QString& text) {
  return text;
}

// The lines of a record file written by a stand-in (none while it does not exist).
QStringList record_lines(const QString& path);

class DesktopSession {
 public:
  static DesktopSession& get();

  void start();
  void stop();

  QString temporary_path(const QString& name) const {
    return QString::fromStdString(directory_ / name.toStdString());
  }
  QString display() const { return display_; }
  QString bus_address() const { return bus_address_; }
  // One line per call of the notification service, fields split by TAB.
  QString notification_record() const { return temporary_path("notifications.log"); }
  // One line per `xdg-open` run: the argument count, then each argument, split by TAB.
  QString opener_record() const { return temporary_path("xdg-open.log"); }

  // Starts a tray host on the display and waits until the toolkit sees it.
  std::unique_ptr<Child> start_tray_host();
  // Starts a stand-in file manager that records to `record`.
  std::unique_ptr<Child> start_file_manager(const QString& record);

 private:
  test_support::TempDir directory_;
  QString display_, bus_address_;
  test_support::DisplaySlot display_slot_;
  std::unique_ptr<Child> bus_, x_server_, notifications_;
  std::unique_ptr<QApplication> application_;
  int argc_ = 1;
  char name_[32] = "integration_platform";
  char* argv_[2] = {name_, nullptr};
};

}  // namespace desktop_test
