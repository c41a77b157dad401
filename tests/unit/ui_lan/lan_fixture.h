// A state with a clock the test sets and an offscreen main window, for the LAN events and the
// device cards; no discovery thread runs.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/state/app_state.h"
#include "ui/windows/windows.h"

namespace lan_test {

using namespace std::chrono_literals;

class LanState : public ::testing::Test {
 protected:
  void SetUp() override {
    state.events = ui::make_event_queue();
    state.clock.steady = [this] { return now; };
    state.clock.wall_ms = [this] { return wall_ms; };
    auto created = ui::AppWindow::create();
    ASSERT_TRUE(created) << created.error().report();
    window = *created;
  }

  static ui::PeerDevice lan_device(const std::string& id, const std::string& name,
                                   const std::string& address = "10.0.0.2") {
    ui::PeerDevice peer;
    peer.device_id = id;
    peer.name = name;
    peer.device_type = "macos";
    peer.ticket = "kn1." + id;
    peer.address = address;
    return peer;
  }

  // A pairing-code card under its host process key.
  static ui::PeerDevice card(const std::string& key, const std::string& code, uint64_t made_ms) {
    ui::PeerDevice peer;
    peer.device_id = key;
    peer.name = "发送配对";
    peer.device_type = "macos";
    peer.room_code = code;
    peer.room_process_key = key;
    peer.last_seen_ms = made_ms;
    return peer;
  }

  ui::Instant now = ui::Instant{} + 1000h;
  uint64_t wall_ms = 1'765'000'000'000;
  // Texts are compared in their Chinese source form.
  ui::AppState state = [] {
    ui::AppState chinese;
    chinese.settings["language"] = "zh-CN";
    return chinese;
  }();
  std::shared_ptr<ui::AppWindow> window;
};

}  // namespace lan_test
