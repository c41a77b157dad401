// What the staging-send tests share: an offscreen application, and a state in a temporary data
// folder with a paired favourite, an own identity and clocks the test moves by hand.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "fakes/fake_rendezvous.h"
#include "fakes/fake_staging.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/events/event_queue.h"
#include "ui/state/app_state.h"

namespace staging_send_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline constexpr const char* kOwnCode = "ABCDE12345";
inline constexpr const char* kOwnToken = "0123456789abcdef0123456789ABCDEF0123456789abcdef";
inline constexpr const char* kEndpoint =
    "3b6a27bcceb6a42d62a3a8d02a6f0d73653215771de243a63ac048a18b59da29";
inline constexpr const char* kFavoriteCode = "FGHJK67890";

// A staging service on loopback that has staging switched off: a send ends at its first check.
struct DisabledStaging {
  DisabledStaging() { staging.set_capabilities(R"({"enabled":false})"); }
  fakes::FakeRendezvous service;
  test_support::TempDir storage;
  fakes::FakeStaging staging{service, storage.path()};
};

class StagingState : public ::testing::Test {
 protected:
  void SetUp() override {
    state.data_dir = data.path();
    state.events = ui::make_event_queue();
    state.transfer_logs_enabled->store(true);
    state.clock.steady = [this] { return now; };
    state.clock.wall_ms = [this] { return wall_ms; };
    // Nothing listens here: a send that starts fails at its first request.
    // Texts are compared in their Chinese source form.
    state.settings = {{"language", "zh-CN"},
                      {"remoteReceiveCode", kOwnCode},
                      {"remoteReceiveToken", kOwnToken},
                      {"sendRendezvous", "http://127.0.0.1:9"},
                      {"language", "zh-CN"}};
    state.favorites[kEndpoint] = ui::FavoriteDevice{kFavoriteCode, "Laptop", kEndpoint, {}, false};
    state.selected_device = std::string("favorite:") + kEndpoint;
    state.staging_capabilities.enabled = true;
  }

  // Waits for the end of the running send's thread, whatever it reported.
  std::vector<ui::UiEvent> wait_for_result(std::chrono::milliseconds limit = 30s) {
    std::vector<ui::UiEvent> seen;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      for (auto& event : ui::drain_events(*state.events)) {
        bool last = std::holds_alternative<ui::UiEvent::StagingSendResult>(event.value);
        seen.push_back(std::move(event));
        if (last) return seen;
      }
      std::this_thread::sleep_for(5ms);
    }
    return seen;
  }

  fs::path file(const std::string& relative, const std::string& content) {
    fs::path path = fs::path(source.path()) / relative;
    test_support::write_file(path, content);
    return path;
  }

  test_support::TempDir data, source;
  ui::Instant now = ui::Instant{} + 1000h;
  uint64_t wall_ms = 1'765'000'000'000;
  ui::AppState state;
};

ui::Attachment attachment(const fs::path& path, ui::ContentKind kind);
ui::Attachment in_memory(const std::string& path, ui::ContentKind kind, const std::string& bytes);

}  // namespace staging_send_test
