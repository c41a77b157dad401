// The handler tests raise the main window's callbacks as its markup does and look at the state,
// the window, the settings file, the children and the opener afterwards. The program runs in a
// network namespace of its own with only loopback, and finds a recording `xdg-open` first on its
// search path.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QVariant>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"
#include "ui/callbacks/handlers.h"
#include "ui/settings/settings_file.h"
#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"

namespace handlers_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Process {
  test_support::TempDir dir;
  fs::path route_file = fs::path(dir.path()) / "service-route.json";
  fs::path lifecycle_log = fs::path(dir.path()) / "lifecycle.log";
  fs::path opener_log = fs::path(dir.path()) / "xdg-open.log";
  fs::path bin = fs::path(dir.path()) / "bin";
  std::string rendezvous_url;
  // Whether the program got its own network namespace (only loopback reachable).
  bool isolated = false;
};

Process& process();

std::vector<std::string> lines_of(const fs::path& file);
// Runs the event loop until `done` or the limit; false on the limit.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s);

class Handlers : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ui::AppState& state() { return *state_ptr; }
  // The QML signal of the callback, delivered as the markup delivers it (queued).
  void raise(const char* name);
  void raise(const char* name, const QString& text);
  void raise(const char* name, int value);
  // One of the markup's value-returning functions.
  QVariant query(const char* name, const QString& text);

  // A child that copies its standard input into a file, tracked under the key.
  fs::path input_recorder(const std::string& key);
  // Until the file holds the line.
  bool received_line(const fs::path& file, const std::string& line);

  ui::SettingsMap saved_settings() const;
  // Arguments of every opener run since the test began.
  std::vector<std::string> opened() const;
  std::vector<std::string> new_lifecycle_lines() const;
  // Runs `work` on a thread of its own and waits for it: the window handles yield nothing there.
  void on_other_thread(const std::function<void()>& work);
  // One turn of the dispatcher, as the tick runs it.
  void poll();

  test_support::TempDir dir;
  fs::path out = fs::path(dir.path()) / "received";
  ui::SharedState shared;
  ui::AppState* state_ptr = nullptr;
  std::shared_ptr<ui::AppWindow> window;
  std::shared_ptr<ui::QuitConfirmationWindow> quit_window;
  size_t opener_mark = 0;
  size_t lifecycle_mark = 0;
};

}  // namespace handlers_test
