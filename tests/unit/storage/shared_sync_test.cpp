// The shared syncs: who waits for which sync, whose sync runs, and who gets its result.
#include "engine/storage/shared_sync.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <latch>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

using engine::storage::SharedSyncs;
using namespace std::chrono_literals;

// Whether the thread `tid` of this process sleeps (blocked, not running or runnable).
bool sleeping(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto end_of_name = line.rfind(')');
  return end_of_name != std::string::npos && line.size() > end_of_name + 2 &&
         line[end_of_name + 2] == 'S';
}

// A caller that blocks in sync() until it is told: sleeping in the shared sync is the only sleep
// on its way, so once its thread sleeps it has arrived.
struct Caller {
  std::atomic<pid_t> tid{0};
  std::future<util::Result<void>> result;

  void start(SharedSyncs& syncs, SharedSyncs::Key key, uint64_t rank,
             const SharedSyncs::Sync& sync) {
    result = std::async(std::launch::async, [this, &syncs, key, rank, &sync] {
      tid = ::gettid();
      return syncs.sync(key, rank, sync);
    });
  }
  // Or until it has returned: one that did not wait is then caught by the checks of its result.
  void wait_until_asleep() const {
    while (result.wait_for(0s) != std::future_status::ready && (tid == 0 || !sleeping(tid))) {
      std::this_thread::sleep_for(1ms);
    }
  }
};

std::string message(const util::Result<void>& result) {
  return result ? "ok" : result.error().chain();
}

// The callers that arrive while a sync is under way are covered by one later sync, that of the
// lowest rank among them, whose error each of them gets; the first caller gets its own.
TEST(SharedSyncs, CallersArrivingDuringASyncShareTheNextOne) {
  SharedSyncs syncs;
  std::latch first_started(1);
  std::promise<void> release_first;
  auto released = release_first.get_future().share();
  std::atomic<int> runs{0};
  SharedSyncs::Sync first = [&]() -> util::Result<void> {
    ++runs;
    first_started.count_down();
    released.wait();
    return util::fail("first sync failed");
  };
  auto tagged = [&](std::string name) {
    return SharedSyncs::Sync([&runs, name]() -> util::Result<void> {
      ++runs;
      return util::fail(name + " failed");
    });
  };
  SharedSyncs::Sync rank7 = tagged("rank 7");
  SharedSyncs::Sync rank3 = tagged("rank 3");
  SharedSyncs::Sync rank5 = tagged("rank 5");

  Caller a, b, c, d;
  a.start(syncs, {1, 0}, 1, first);
  first_started.wait();
  // One after another, so that the lowest rank is neither the first nor the last to arrive.
  b.start(syncs, {1, 0}, 7, rank7);
  b.wait_until_asleep();
  c.start(syncs, {1, 0}, 3, rank3);
  c.wait_until_asleep();
  d.start(syncs, {1, 0}, 5, rank5);
  d.wait_until_asleep();
  EXPECT_EQ(runs, 1);
  release_first.set_value();

  EXPECT_EQ(message(a.result.get()), "first sync failed");
  for (Caller* covered : {&b, &c, &d}) EXPECT_EQ(message(covered->result.get()), "rank 3 failed");
  EXPECT_EQ(runs, 2);
}

// A sync that has ended covers no caller that comes after it, and a success reaches every caller
// of its round as well.
TEST(SharedSyncs, ACallerAfterTheEndOfASyncGetsANewOne) {
  SharedSyncs syncs;
  int runs = 0;
  SharedSyncs::Sync counted = [&]() -> util::Result<void> {
    ++runs;
    return {};
  };
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(message(syncs.sync({1, 0}, 0, counted)), "ok");
    EXPECT_EQ(runs, i);
  }
}

// Syncs of different keys (file systems, folders) never wait for each other.
TEST(SharedSyncs, OtherKeysDoNotWait) {
  SharedSyncs syncs;
  std::latch started(1);
  std::promise<void> release;
  auto released = release.get_future().share();
  SharedSyncs::Sync held = [&]() -> util::Result<void> {
    started.count_down();
    released.wait();
    return {};
  };
  SharedSyncs::Sync quick = []() -> util::Result<void> { return util::fail("other key synced"); };
  Caller holder;
  holder.start(syncs, {1, 0}, 0, held);
  started.wait();
  for (SharedSyncs::Key other : {SharedSyncs::Key{2, 0}, SharedSyncs::Key{1, 9}}) {
    auto other_done = std::async(std::launch::async, [&] { return syncs.sync(other, 0, quick); });
    ASSERT_EQ(other_done.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(message(other_done.get()), "other key synced");
  }
  release.set_value();
  EXPECT_EQ(message(holder.result.get()), "ok");
}

}  // namespace
