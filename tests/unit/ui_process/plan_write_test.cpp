// A sender plan is written by a thread of its own: the caller goes on while the child has not
// read a byte, nothing comes between the plan's lines, and a child gone before the end turns into
// the child's error line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/engine_events.h"
#include "ui/children/managed_process.h"

namespace {

using namespace std::chrono_literals;

struct Pipe {
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    read_end = ui::UniqueFd(fds[0]);
    write_end = ui::UniqueFd(fds[1]);
  }
  ui::UniqueFd read_end, write_end;
};

std::string read_exactly(int fd, size_t size) {
  std::string text;
  char buffer[65536];
  while (text.size() < size) {
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, size - text.size()));
    if (n <= 0) break;
    text.append(buffer, size_t(n));
  }
  return text;
}

// A plan many times the pipe's capacity, as one of 100,000 items is.
std::string big_plan() {
  std::string plan = "FILTER\t\n";
  for (int i = 0; i < 100000; ++i)
    plan += "FILE\t/home/a/tree/file-" + std::to_string(i) + ".txt\n";
  return plan + ".\n";
}

TEST(PlanWrite, TheCallerGoesOnWhileTheChildHasReadNothingAndTheLinesStayWhole) {
  util::ThreadGroup writers;
  Pipe pipe;
  ui::ManagedProcess process;
  process.stdin = std::move(pipe.write_end);
  auto events = ui::make_event_queue();
  const std::string plan = big_plan();
  // Written on this thread, the call would wait for a reader that only starts after it.
  ASSERT_TRUE(ui::start_plan_write(writers, process, plan, "send:1", events, "写入发送计划失败"));
  EXPECT_FALSE(ui::write_child_input(process, "CANCEL\n")) << "a line inside the plan";
  EXPECT_EQ(read_exactly(pipe.read_end.get(), plan.size()), plan);
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (process.plan_in_flight->load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(ui::write_child_input(process, "CANCEL\n"));
  EXPECT_EQ(read_exactly(pipe.read_end.get(), 7), "CANCEL\n");
  EXPECT_TRUE(ui::drain_events(*events).empty());
}

TEST(PlanWrite, AChildGoneBeforeTheEndGivesItsErrorLine) {
  util::ThreadGroup writers;
  Pipe pipe;
  ui::ManagedProcess process;
  process.stdin = std::move(pipe.write_end);
  auto events = ui::make_event_queue();
  pipe.read_end.reset();
  ASSERT_TRUE(
      ui::start_plan_write(writers, process, big_plan(), "send:1", events, "写入发送计划失败"));
  std::vector<ui::UiEvent> got;
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (got.empty() && std::chrono::steady_clock::now() < deadline) {
    got = ui::drain_events(*events);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(got.size(), 1u);
  auto* event = std::get_if<ui::UiEvent::EngineEvent>(&got[0].value);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->process_key, "send:1");
  EXPECT_TRUE(event->request_id.empty());
  const engine::events::Event failed = engine::events::TransferFailed{.detail = "写入发送计划失败"};
  EXPECT_EQ(std::get<engine::events::Event>(event->fact), failed);

  process.stdin.reset();
  EXPECT_FALSE(ui::start_plan_write(writers, process, "x", "send:1", events, "f"))
      << "closed input";
}

}  // namespace
