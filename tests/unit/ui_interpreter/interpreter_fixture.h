// The interpreter's tests: a state with a clock of its own, sessions and tasks set up as the
// starters leave them, and transcripts recorded from real engine children.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine_events.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/state/app_state.h"
#include "ui/transfers/line_interpreter.h"
#include "ui/windows/windows.h"

namespace interpreter_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A recorded transcript's lines, its temporary folder (written as "@ROOT@") replaced by `root`.
std::vector<std::string> transcript(const std::string& name, const std::string& root);

// The base64url text (no padding) of a JSON text, as INCOMING_REQUEST carries it.
std::string encoded(const std::string& json);

namespace ev = engine::events;

// The event line of a fact of one request of the receive service.
inline std::string request_event(const std::string& request_id, const ev::Event& fact) {
  return "KAVRI_DESKTOP_REQUEST\t" + request_id + "\t" + ev::event_line(fact);
}
// The request event of an incoming request with the JSON description.
inline ev::RequestIncoming incoming(const std::string& json) {
  return ev::request_incoming_of(json);
}

// A fresh state whose texts stay in the form the program writes them.
inline ui::AppState source_language_state() {
  ui::AppState fresh;
  fresh.settings["language"] = "zh-CN";
  return fresh;
}

class Interpreter : public ::testing::Test {
 public:
  void SetUp() override;

  void line(const std::string& key, const std::string& text) {
    ui::parse_line(state, key, text, nullptr);
  }
  void feed(const std::string& key, const std::vector<std::string>& texts) {
    for (const auto& text : texts) line(key, text);
  }
  // One fact of the child with the key, as its event line reports it.
  void event(const std::string& key, const engine::events::Event& fact) {
    line(key, engine::events::event_line(fact));
  }
  void events(const std::string& key, const std::vector<engine::events::Event>& facts) {
    for (const auto& fact : facts) event(key, fact);
  }
  // Through the dispatcher, as the receive service's lines arrive (request tags included).
  void service_lines(const std::vector<std::string>& texts);

  // The receive service's own session, as its starter stores it.
  ui::TransferSession& service_session();
  // A send child's session and its waiting task, as the send starter leaves them.
  ui::TransferSession& send_session(const std::string& key, std::string partner = "书房电脑");
  // A pairing-code receive waiting for its code to be claimed.
  ui::TransferSession& claim_session(const std::string& key, const std::string& code);
  // A host child whose room waits for the engine's confirmation.
  ui::TransferSession& host_session(const std::string& key, const std::string& code,
                                    uint8_t attempt = 1);

  ui::TransferTask& add_task(std::vector<ui::TransferTask>& list, const std::string& group,
                             const std::string& status, const std::string& path = "");

  ui::TransferSession* session(const std::string& key) {
    auto it = state.sessions.find(key);
    return it == state.sessions.end() ? nullptr : &it->second;
  }
  std::vector<ui::TransferTask*> tasks_of(std::vector<ui::TransferTask>& list,
                                          const std::string& group) {
    std::vector<ui::TransferTask*> found;
    for (auto& task : list)
      if (task.group == group) found.push_back(&task);
    return found;
  }
  std::vector<std::string> statuses(std::vector<ui::TransferTask>& list, const std::string& group) {
    std::vector<std::string> found;
    for (auto* task : tasks_of(list, group)) found.push_back(ui::status_text(task->status));
    return found;
  }
  // The keys of the pending requests, in order.
  std::vector<std::string> request_keys() const {
    std::vector<std::string> keys;
    for (const auto& request : state.pending_requests) keys.push_back(request.session_key);
    return keys;
  }
  std::string ticket() const { return state.lan_discovery.announcement().ticket.value_or(""); }

  test_support::TempDir dir;
  ui::Instant now = ui::Instant{} + 1000h;
  uint64_t wall_ms = 1'765'000'000'000;
  ui::AppState state;
  std::shared_ptr<ui::AppWindow> window;
};

}  // namespace interpreter_test
