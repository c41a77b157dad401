// What becomes of a spawned task when its handle is dropped, replaced, aborted or detached.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "util/runtime.h"

namespace {

using namespace std::chrono_literals;

// How a task that waits 2 s ended: cut short (a cancelled wait may throw or return early), or
// after its whole wait.
struct Ending {
  std::atomic<bool> cut_short{false};
  std::atomic<bool> ran_out{false};
  bool ended() const { return cut_short || ran_out; }
};

asio::awaitable<void> wait_two_seconds(std::shared_ptr<Ending> ending) {
  const auto start = std::chrono::steady_clock::now();
  try {
    co_await rt::sleep_for(2s);
  } catch (...) {
  }
  (std::chrono::steady_clock::now() - start < 2s ? ending->cut_short : ending->ran_out) = true;
}

bool ends_within(const Ending& ending, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ending.ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  return ending.ended();
}

TEST(TaskHandle, ADroppedHandleStopsItsTaskUnlessDetached) {
  rt::Runtime::get().start();
  struct Case {
    std::string name;
    // Does something with the handle of a task that waits 2 s; the task must then be cut short
    // (or not).
    std::function<void(rt::TaskHandle)> with_handle;
    bool cut_short;
  };
  const std::vector<Case> cases = {
      {"dropped", [](rt::TaskHandle) {}, true},
      {"aborted and kept",
       [](rt::TaskHandle task) {
         task.abort();
         std::this_thread::sleep_for(100ms);
         EXPECT_TRUE(task.finished());
       },
       true},
      {"replaced by another task",
       [](rt::TaskHandle task) {
         task = rt::spawn_scoped([]() -> asio::awaitable<void> { co_return; }());
       },
       true},
      {"detached", [](rt::TaskHandle task) { task.detach(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ending = std::make_shared<Ending>();
    c.with_handle(rt::spawn_scoped(wait_two_seconds(ending)));
    if (c.cut_short) {
      EXPECT_TRUE(ends_within(*ending, 1s));
      EXPECT_TRUE(ending->cut_short);
    } else {
      std::this_thread::sleep_for(200ms);
      EXPECT_FALSE(ending->ended());
      EXPECT_TRUE(ends_within(*ending, 10s));
      EXPECT_TRUE(ending->ran_out);
    }
  }
}

}  // namespace
