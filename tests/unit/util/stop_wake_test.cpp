#include "util/stop_wake.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <stop_token>
#include <thread>

#include "util/thread_group.h"

namespace {

// A fallback far longer than any test may take: a wait that ends only by it would hang the test
// (and fail it on the test's time limit) instead of passing slowly.
constexpr int kNever = 3'600'000;

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(ends), 0); }
  ~Pipe() {
    ::close(ends[0]);
    ::close(ends[1]);
  }
  int ends[2] = {-1, -1};
};

TEST(StopWake, AStopAskedForOnAnotherThreadEndsTheWaitAtOnce) {
  Pipe quiet;
  int result = -2;
  util::ThreadGroup group;
  ASSERT_TRUE(group.start("stop-wake-waiter", [&](std::stop_token stop) {
    const util::StopWake wake(stop);
    result = wake.wait(quiet.ends[0], POLLIN, kNever);
  }));
  group.stop_and_join();
  EXPECT_EQ(result, 0);
}

TEST(StopWake, ReportsItsDescriptorReadyOrNot) {
  struct Case {
    const char* name;
    bool write_first;
    bool stop_first;
    int expected;
  };
  for (const Case& c : {Case{"a byte waiting", true, false, 1},
                        Case{"stopped before the wait began", false, true, 0},
                        Case{"a byte waiting and stopped", true, true, 1}}) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    std::stop_source source;
    if (c.write_first) {
      ASSERT_EQ(::write(pipe.ends[1], "x", 1), 1);
    }
    if (c.stop_first) source.request_stop();
    const util::StopWake wake(source.get_token());
    EXPECT_EQ(wake.wait(pipe.ends[0], POLLIN, kNever), c.expected);
  }
}

TEST(StopWake, ADescriptorWhoseWriterIsGoneIsReady) {
  // The reader must wake to see the end of the stream.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[1]);
  std::stop_source source;
  const util::StopWake wake(source.get_token());
  EXPECT_EQ(wake.wait(ends[0], POLLIN, kNever), 1);
  ::close(ends[0]);
}

}  // namespace
