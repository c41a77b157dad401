// Temporary data folders (those of the storage tests), a clock the test moves by hand, and the
// state built in such a folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ui/events/event_queue.h"
#include "ui/settings/settings_file.h"
#include "ui/state/app_state.h"
#include "unit/storage/support.h"

namespace state_test {

using storage_test::TempDir;

inline constexpr const char* kMonth = "2026-12";

// The steady clock stands at `*now`, which the test moves.
inline ui::StateClock hand_clock(std::shared_ptr<ui::Instant> now) {
  ui::StateClock clock;
  clock.steady = [now] { return *now; };
  clock.wall_ms = [] { return uint64_t(1'797'000'000'000); };
  clock.month = [] { return std::string(kMonth); };
  return clock;
}

inline std::shared_ptr<ui::Instant> clock_at_start() {
  return std::make_shared<ui::Instant>(std::chrono::steady_clock::now());
}

inline ui::AppState start_state(const std::filesystem::path& dir,
                                ui::EventQueueHandle events = ui::make_event_queue(),
                                std::shared_ptr<ui::Instant> now = clock_at_start()) {
  return ui::AppState::create(dir, std::move(events), hand_clock(std::move(now)));
}

inline std::filesystem::path settings_path(const std::filesystem::path& dir) {
  return ui::settings_file_path(dir);
}

inline ui::SettingsMap read_settings(const std::filesystem::path& dir) {
  return ui::load_settings(settings_path(dir)).settings;
}

// The events pushed so far, taken from the queue; waits up to `timeout` for at least `count`.
inline std::vector<ui::UiEvent> wait_for_events(const ui::EventQueueHandle& events, size_t count,
                                                std::chrono::milliseconds timeout) {
  std::vector<ui::UiEvent> seen;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (seen.size() < count && std::chrono::steady_clock::now() < deadline) {
    for (auto& event : ui::drain_events(*events)) seen.push_back(std::move(event));
    if (seen.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return seen;
}

}  // namespace state_test
