// A test program whose last test leaves tasks behind on the runtime, as a connection guard leaves
// its aborted path watcher: the program still ends cleanly, although those tasks go on unwinding
// on the runtime's threads while the program ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/process.h"
#include "util/runtime.h"

namespace {

using namespace std::chrono_literals;

// Starts waits and aborts them, over and over: each aborted wait ends by throwing, as every wait
// of a cancelled task does.
asio::awaitable<void> abort_waits_forever() {
  auto wait_an_hour = []() -> asio::awaitable<void> {
    asio::steady_timer timer(co_await asio::this_coro::executor, 1h);
    co_await timer.async_wait(asio::use_awaitable);
  };
  for (;;) {
    rt::TaskHandle waiting = rt::spawn_scoped(wait_an_hour());
    waiting.abort();
    co_await rt::sleep_for(0ms);
  }
}

// Only run by the test below, in a program of its own.
TEST(ProgramEnd, DISABLED_LeavesAbortedWaitsBehind) {
  rt::Runtime::get().start();
  for (int i = 0; i < 8; ++i) rt::spawn_scoped(abort_waits_forever()).detach();
  std::this_thread::sleep_for(100ms);
}

TEST(ProgramEnd, TasksStillUnwindingWhenTheTestsEndDoNotCrashTheProgram) {
  test_support::ProcessSpec spec;
  spec.program = std::filesystem::read_symlink("/proc/self/exe");
  spec.args = {"--gtest_filter=ProgramEnd.DISABLED_LeavesAbortedWaitsBehind",
               "--gtest_also_run_disabled_tests"};
  for (int run = 0; run < 10; ++run) {
    auto ended = test_support::run_process(spec);
    ASSERT_EQ(ended.exit_status, 0) << "run " << run << "\n" << ended.out << ended.err;
  }
}

}  // namespace
