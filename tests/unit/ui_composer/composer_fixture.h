// A state in a temporary data folder with its own event queue, and helpers for real trees.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "ui/events/event_queue.h"
#include "ui/state/app_state.h"

namespace composer_test {

namespace fs = std::filesystem;

class Composer : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "data");
    state.data_dir = root / "data";
    state.events = ui::make_event_queue();
    state.settings["folderFilterProfiles"] = "[]";
    state.settings["folderFilterOverrides"] = "{}";
    state.settings["folderFilterSelected"] = "none";
  }
  fs::path write(const fs::path& relative, const std::string& bytes) {
    fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Every event pushed until `count` of the wanted kind arrived or the deadline passed.
  template <class Kind>
  std::vector<Kind> wait_for(size_t count, std::chrono::milliseconds limit) {
    std::vector<Kind> found;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
      for (auto& event : ui::drain_events(*state.events))
        if (auto* kind = std::get_if<Kind>(&event.value)) found.push_back(*kind);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return found;
  }

  test_support::TempDir dir;
  fs::path root = dir.path();
  // Texts are compared in their Chinese source form.
  ui::AppState state = [] {
    ui::AppState chinese;
    chinese.settings["language"] = "zh-CN";
    return chinese;
  }();
};

}  // namespace composer_test
