/*
 * Builds the surroundings each test runs in and takes them down again. Setup ties the state to
 * clocks and a notification list held by the fixture, so moving a member or reading a vector is
 * enough to drive and observe the code under test. Children are real processes reading from pipes,
 * so waiting for them goes by the real clock, not the fixture's. Teardown ends whatever children a
 * test left in the state.
 */
#include "fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "support/offscreen_qt.h"
#include "support/task_statuses.h"
#include "ui/children/spawn.h"
#include "ui/tasks/task_groups.h"

namespace lifecycle_test {
namespace {

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<>("unit_ui_lifecycle"));

// A file that does not exist yet reads as empty, which lets the polling below begin before the
// child has created it.
std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

void LifecycleTest::SetUp() {
  state.data_dir = data_dir_;
  state.events = ui::make_event_queue();
  state.transfer_logs_enabled->store(true);
  state.settings["language"] = "zh-CN";
  // The clocks read the members at each call, so a later advance takes effect without setting them
  // again.
  state.clock.steady = [this] { return steady_; };
  state.clock.wall_ms = [this] { return wall_ms_; };
  state.notify_transfer = [this](const ui::TransferNotificationFacts& facts) {
    notifications.push_back(facts);
  };
  auto created = ui::AppWindow::create();
  ASSERT_TRUE(created) << created.error().report();
  window = *created;
}

void LifecycleTest::TearDown() {
  for (auto& [key, process] : state.processes) {
    process.stdin.reset();
    process.child.kill();
    // Reaps the killed child so that it does not remain as a zombie.
    process.child.wait();
  }
  state.processes.clear();
}

ui::TransferTask& LifecycleTest::add_task(bool send, std::string group, std::string status,
                                          uint64_t total_bytes) {
  ui::TransferTask task;
  task.status = test_support::task_status(status);
  // As the desktop gives a task its status: a cancelled group is noted for the event filter.
  ui::note_task_group_status(state, group, task.status);
  // Moved only now, as the call above still needs the name.
  task.group = std::move(group);
  task.title = "item-" + std::to_string(state.zori_task_id);
  task.id = state.zori_task_id++;
  task.total_bytes = total_bytes;
  task.started_at_ms = wall_ms_;
  auto& list = send ? state.send_tasks : state.receive_tasks;
  list.push_back(std::move(task));
  return list.back();
}

ui::ManagedProcess LifecycleTest::recording_child(const std::filesystem::path& record) {
  ui::SpawnRequest request;
  request.program = "/bin/sh";
  // With exec, cat takes over the shell's process, so the pid kept below is that of the reader
  // itself.
  request.args = {"-c", "exec cat > '" + record.string() + "'"};
  request.pipe_stdin = true;
  request.pipe_output = false;
  auto child = ui::spawn_child(request);
  EXPECT_TRUE(child) << child.error().report();
  ui::ManagedProcess process;
  if (!child) return process;
  process.child = ui::ChildProcess(child->pid);
  process.stdin = std::move(child->stdin_fd);
  return process;
}

std::string LifecycleTest::wait_for_content(const std::filesystem::path& file, size_t size) {
  auto deadline = std::chrono::steady_clock::now() + 10s;
  std::string content = read_all(file);
  while (content.size() < size && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    content = read_all(file);
  }
  return content;
}

bool ends_soon(ui::ChildProcess& child) {
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (child.try_exit_code()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

}  // namespace lifecycle_test
