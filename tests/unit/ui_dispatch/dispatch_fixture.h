// The dispatcher's tests share one offscreen application, one route-state file and one lifecycle
// log per process, and a state built directly in a temporary data folder with a clock of their
// own.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "service/route.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/dispatch/poll_events.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/settings/settings_file.h"
#include "ui/state/app_state.h"
#include "ui/windows/windows.h"

namespace dispatch_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Process-wide: the route-state file the route manager coordinates through and the lifecycle log.
struct Process {
  test_support::TempDir dir;
  fs::path route_file = fs::path(dir.path()) / "service-route.json";
  fs::path lifecycle_log = fs::path(dir.path()) / "lifecycle.log";
};

Process& process();

// The lines of a text file.
std::vector<std::string> lines_of(const fs::path& file);

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts on the primary server with both servers available.
    service::write_shared_state(process().route_file, false, false);
    ASSERT_FALSE(service::default_service_using_backup());
    ASSERT_FALSE(service::default_service_is_unavailable());
    lifecycle_mark = lines_of(process().lifecycle_log).size();

    state.data_dir = dir.path();
    state.events = ui::make_event_queue();
    // A staging send's end asks the staging service for its capabilities: here a port on loopback
    // where nothing listens.
    state.settings["sendRendezvous"] = "http://127.0.0.1:9";
    // The texts are checked in the form the program writes them.
    state.settings["language"] = "zh-CN";
    state.transfer_logs_enabled->store(true);
    state.clock.steady = [this] { return now; };
    state.clock.wall_ms = [this] { return wall_ms; };
    state.clock.month = [this] { return month; };
    auto created = ui::AppWindow::create();
    ASSERT_TRUE(created) << created.error().report();
    window = *created;
  }

  // The messages of the lifecycle lines written since the test began, without time and pid.
  std::vector<std::string> new_lifecycle_lines() const {
    auto lines = lines_of(process().lifecycle_log);
    std::vector<std::string> messages;
    for (size_t i = lifecycle_mark; i < lines.size(); ++i) {
      size_t pid = lines[i].find(" [ui-lifecycle] pid=");
      size_t space = pid == std::string::npos ? pid : lines[i].find(' ', pid + 20);
      messages.push_back(space == std::string::npos ? lines[i] : lines[i].substr(space + 1));
    }
    return messages;
  }

  std::vector<std::string> log() const {
    return std::vector<std::string>(state.log_lines.begin(), state.log_lines.end());
  }

  void line(const std::string& key, const std::string& text) {
    ui::handle_process_line(*window, state, key, text);
  }

  // The settings file as saved, empty when it was never saved.
  ui::SettingsMap saved_settings() const {
    return ui::load_settings(ui::settings_file_path(dir.path())).settings;
  }
  bool settings_saved() const { return fs::exists(ui::settings_file_path(dir.path())); }

  test_support::TempDir dir;
  ui::Instant now = ui::Instant{} + 1000h;
  uint64_t wall_ms = 1'765'000'000'000;
  std::string month = "2026-12";
  ui::AppState state;
  std::shared_ptr<ui::AppWindow> window;
  size_t lifecycle_mark = 0;
};

}  // namespace dispatch_test
