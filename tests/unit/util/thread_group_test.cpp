/*
 * Runs threads that loop until their stop token fires, ends them by an explicit stop or by the
 * group's destructor, and checks that each body finished first.
 */
#include "util/thread_group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/threads.h"

namespace {

using namespace std::chrono_literals;
using test_support::no_thread_named_within;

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
  // Read without waiting: the join has already let all three bodies add their one.
  EXPECT_EQ(ended.load(), 3);
  EXPECT_TRUE(no_thread_named_within("group-waiter"));
  // A stopped group starts nothing more.
  bool ran = false;
  EXPECT_FALSE(group.start("group-late", [&](std::stop_token) { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST(ThreadGroup, TheDestructorStopsAndJoins) {
  // Declared outside the inner block so that it outlives the group, whose thread writes to it
  // until the destructor joins.
  std::atomic<bool> ended = false;
  {
    util::ThreadGroup group;
    ASSERT_TRUE(group.start("group-dtor", [&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
      ended = true;
    }));
  }
  EXPECT_TRUE(ended.load());
  EXPECT_TRUE(no_thread_named_within("group-dtor"));
}

}  // namespace
