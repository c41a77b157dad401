// What the dispatcher tests share: an offscreen main window, a state in a temporary data folder on
// clocks the test moves by hand, and real children to put into the state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "support/process.h"
#include "ui/children/managed_process.h"
#include "ui/state/app_state.h"
#include "ui/windows/windows.h"

namespace periodic_test {

using namespace std::chrono_literals;

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override;

  void advance(std::chrono::steady_clock::duration by) { steady_ += by; }
  ui::Instant start() const { return start_; }
  uint64_t wall_ms() const { return wall_ms_; }
  bool logged(const std::string& line) const {
    return std::find(state.log_lines.begin(), state.log_lines.end(), line) != state.log_lines.end();
  }

  test_support::TempDir data_;
  std::filesystem::path data_dir_ = data_.path();
  ui::Instant start_ = std::chrono::steady_clock::now();
  ui::Instant steady_ = start_;
  uint64_t wall_ms_ = 1'700'000'000'000;
  ui::AppState state;
  std::shared_ptr<ui::AppWindow> window;
};

// A child of /bin/sh running the script, with its input piped and its output discarded.
ui::ManagedProcess start_shell(const std::string& script);
// A child that has exited with the code; its status is already collected.
ui::ManagedProcess ended_child(int code);
// Whether the child ends within a few seconds.
bool ends_soon(ui::ChildProcess& child);

}  // namespace periodic_test
