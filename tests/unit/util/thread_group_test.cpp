#include "util/thread_group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// How many threads of this process have a name that starts with `prefix`.
int threads_named(const std::string& prefix) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.starts_with(prefix)) ++count;
  }
  return count;
}

TEST(ThreadGroup, StopAsksEveryBodyToReturnAndJoinsItsThread) {
  std::atomic<int> ended = 0;
  util::ThreadGroup group;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(group.start("group-waiter", [&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
      ++ended;
    }));
  }
  group.stop_and_join();
  EXPECT_EQ(ended.load(), 3);
  EXPECT_EQ(threads_named("group-waiter"), 0);
  // A stopped group starts nothing more.
  bool ran = false;
  EXPECT_FALSE(group.start("group-late", [&](std::stop_token) { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST(ThreadGroup, TheDestructorStopsAndJoins) {
  std::atomic<bool> ended = false;
  {
    util::ThreadGroup group;
    ASSERT_TRUE(group.start("group-dtor", [&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
      ended = true;
    }));
  }
  EXPECT_TRUE(ended.load());
  EXPECT_EQ(threads_named("group-dtor"), 0);
}

}  // namespace
