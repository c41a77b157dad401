/*
 * Builds the window and state that the dispatcher tests run on, and starts the real shell children
 * they put into that state. SetUp ties the state's clocks to the fixture's own members, so the
 * time the state reads moves only when a test changes them. Waiting for a child goes by the real
 * clock instead, because its end is a real event that the hand-moved clock cannot bring about.
 */
#include "fixture.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <thread>

#include "support/offscreen_qt.h"
#include "ui/children/spawn.h"

namespace periodic_test {
namespace {

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<>("unit_ui_periodic"));

}  // namespace

void DispatcherTest::SetUp() {
  state.data_dir = data_dir_;
  state.events = ui::make_event_queue();
  // A staging send's end asks the staging service for its capabilities: here a port on loopback
  // where nothing listens.
  state.settings["sendRendezvous"] = "http://127.0.0.1:9";
  state.transfer_logs_enabled->store(true);
  state.settings["language"] = "zh-CN";
  state.clock.steady = [this] { return steady_; };
  state.clock.wall_ms = [this] { return wall_ms_; };
  auto created = ui::AppWindow::create();
  ASSERT_TRUE(created) << created.error().report();
  window = *created;
}

ui::ManagedProcess start_shell(const std::string& script) {
  ui::SpawnRequest request;
  request.program = "/bin/sh";
  request.args = {"-c", script};
  request.pipe_stdin = true;
  request.pipe_output = false;
  auto child = ui::spawn_child(request);
  EXPECT_TRUE(child) << child.error().report();
  ui::ManagedProcess process;
  // The EXPECT above does not leave the function, so a failed start returns an empty process here
  // instead of reading a child that does not exist.
  if (!child) return process;
  process.child = ui::ChildProcess(child->pid);
  process.stdin = std::move(child->stdin_fd);
  return process;
}

bool ends_soon(ui::ChildProcess& child) {
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (child.try_exit_code()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

ui::ManagedProcess ended_child(int code) {
  auto process = start_shell("exit " + std::to_string(code));
  EXPECT_TRUE(ends_soon(process.child));
  return process;
}

}  // namespace periodic_test
