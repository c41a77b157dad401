/*
 * Compares the text of a progress line, and of its time left, with exact strings. The rate window
 * is filled with samples at invented times, so the average does not depend on how fast the test
 * runs.
 */
#include "core/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using throughput::ThroughputWindow;
constexpr uint64_t kMiB = 1048576;

// A window that has seen `mib_per_second` for a few seconds.
ThroughputWindow steady(double mib_per_second) {
  ThroughputWindow window;
  const auto start = ThroughputWindow::Clock::now();
  for (int s = 0; s <= 4; ++s) {
    // At 2 MiB/s the samples are 0, 2, 4, 6 and 8 MiB at seconds 0 to 4; at 0 the window has
    // samples but no progress.
    window.sample_at(uint64_t(s * mib_per_second * kMiB), start + std::chrono::seconds(s));
  }
  return window;
}

TEST(ProgressLine, TheBatchCountAndTheTimeLeftFollowTheItemsWords) {
  struct Case {
    std::string name;
    uint64_t item_bytes, item_size, batch_done, batch_total;
    ThroughputWindow window;
    std::string expected;
  };
  // The time left follows the batch, not the item: (40 - 10) / 2 is 15 s, and (249 - 9) / 2 is 120
  // s, shown as 2m00s.
  const Case cases[] = {
      {"one file, rate known", 10 * kMiB, 40 * kMiB, 10 * kMiB, 40 * kMiB, steady(2),
       "  progress: 10.00/40.00 MiB (25.0%) avg 2.00 MiB/s, 15s left"},
      {"a folder's file: the folder's bytes too", 1 * kMiB, 2 * kMiB, 9 * kMiB, 249 * kMiB,
       steady(2),
       "  progress: 1.00/2.00 MiB (50.0%) avg 2.00 MiB/s; all 9.00/249.00 MiB (3.6%), "
       "2m00s left"},
      {"no rate yet", 1 * kMiB, 2 * kMiB, 1 * kMiB, 2 * kMiB, ThroughputWindow(),
       "  progress: 1.00/2.00 MiB (50.0%) avg 0.00 MiB/s"},
      {"stalled: no time left", 1 * kMiB, 2 * kMiB, 1 * kMiB, 2 * kMiB, steady(0),
       "  progress: 1.00/2.00 MiB (50.0%) avg 0.00 MiB/s"},
      {"done", 2 * kMiB, 2 * kMiB, 2 * kMiB, 2 * kMiB, steady(2),
       "  progress: 2.00/2.00 MiB (100.0%) avg 2.00 MiB/s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        engine::progress_line(c.item_bytes, c.item_size, c.batch_done, c.batch_total, c.window),
        c.expected)
        << c.name;
  }
}

TEST(ProgressLine, TimeLeftIsRoundedUpInTheLargestFittingUnits) {
  // Rounding up carries: 59.5 becomes 60 s and so 1m00s, and 3601 s, one second past the hour,
  // becomes 1h01m.
  const std::pair<double, const char*> cases[] = {
      {0, "0s"},        {0.2, "1s"},     {59, "59s"},     {59.5, "1m00s"}, {61, "1m01s"},
      {3599, "59m59s"}, {3600, "1h00m"}, {3601, "1h01m"}, {7620, "2h07m"}, {-3, "0s"},
  };
  for (auto [seconds, text] : cases) EXPECT_EQ(engine::time_left_text(seconds), text) << seconds;
}

}  // namespace
