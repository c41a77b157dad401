// What the transfer-tracking tests share: a state in a temporary data folder on clocks the test
// moves by hand, offscreen windows, and real children that record what they read on their input.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"
#include "ui/children/managed_process.h"
#include "ui/desktop_services/system_notifications.h"
#include "ui/state/app_state.h"
#include "ui/windows/windows.h"

namespace lifecycle_test {

using namespace std::chrono_literals;

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void advance(std::chrono::steady_clock::duration by) { steady_ += by; }

  // A task of the group in the state; ids are taken as the starters take them.
  ui::TransferTask& add_task(bool send, std::string group, std::string status,
                             uint64_t total_bytes = 0);
  // A child of /bin/sh that copies its standard input into the file, until its input closes.
  ui::ManagedProcess recording_child(const std::filesystem::path& record);
  // The file's content once it has at least `size` bytes (or what it has after 10 s).
  std::string wait_for_content(const std::filesystem::path& file, size_t size);

  test_support::TempDir data_;
  std::filesystem::path data_dir_ = data_.path();
  ui::Instant start_ = std::chrono::steady_clock::now();
  ui::Instant steady_ = start_;
  uint64_t wall_ms_ = 1'700'000'000'000;
  ui::AppState state;
  std::vector<ui::TransferNotificationFacts> notifications;
  std::shared_ptr<ui::AppWindow> window;
};

// Whether the child ends within 10 s.
bool ends_soon(ui::ChildProcess& child);

// A file with `content` at `path` (folders made as needed), as a send-list item.
inline ui::Attachment file_item(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << content;
  ui::Attachment item;
  item.path = path.string();
  item.kind = ui::ContentKind::File;
  return item;
}

}  // namespace lifecycle_test
