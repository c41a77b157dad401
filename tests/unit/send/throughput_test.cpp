#include "core/throughput.h"

#include <gtest/gtest.h>

namespace {

using throughput::ThroughputWindow;
using Clock = ThroughputWindow::Clock;
using namespace std::chrono_literals;

constexpr double kMiB = 1048576.0;
const Clock::time_point t0 = Clock::time_point{} + 1000s;

Clock::time_point at(double seconds) {
  return t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

TEST(ThroughputWindow, SteadyGrowthGivesItsRate) {
  ThroughputWindow w;
  EXPECT_EQ(w.sample_at(uint64_t(2 * kMiB), at(0)), 0.0);
  EXPECT_FALSE(w.has_rate());
  for (int i = 1; i <= 10; ++i) {
    EXPECT_DOUBLE_EQ(w.sample_at(uint64_t(2 * (i + 1) * kMiB), at(i)), 2 * kMiB) << i;
  }
  EXPECT_TRUE(w.has_rate());
}

TEST(ThroughputWindow, SamplesCloserThanASecondKeepTheRate) {
  ThroughputWindow w;
  w.sample_at(0, at(0));
  EXPECT_DOUBLE_EQ(w.sample_at(uint64_t(kMiB), at(1)), kMiB);
  EXPECT_DOUBLE_EQ(w.sample_at(uint64_t(50 * kMiB), at(1.5)), kMiB);
  EXPECT_EQ(w.last_bytes(), uint64_t(50 * kMiB));
  // The count given at 1.5 s shows once the next sample is a second after the previous one.
  EXPECT_DOUBLE_EQ(w.sample_at(uint64_t(50 * kMiB), at(2)), 25 * kMiB);
}

TEST(ThroughputWindow, RareLargeStepsUseTheGapRate) {
  ThroughputWindow w;
  w.sample_at(0, at(0));
  // Steps of 10 MiB every 5 s: the 4-second window alone would fall to 0 between steps.
  for (int step = 1; step <= 4; ++step) {
    EXPECT_DOUBLE_EQ(w.sample_at(uint64_t(10 * step * kMiB), at(5 * step)), 2 * kMiB) << step;
    // Ticks up to twice the gap after the step keep showing the gap rate.
    for (double dt : {1.0, 2.0, 3.0, 4.0, 4.5}) {
      w.tick_at(at(5 * step + dt));
      EXPECT_DOUBLE_EQ(w.rate(), 2 * kMiB) << step << " +" << dt;
    }
  }
}

TEST(ThroughputWindow, SuccessiveGapRatesAreAveraged) {
  ThroughputWindow w;
  w.sample_at(0, at(0));
  EXPECT_DOUBLE_EQ(w.sample_at(uint64_t(10 * kMiB), at(5)), 2 * kMiB);
  EXPECT_DOUBLE_EQ(w.sample_at(uint64_t(30 * kMiB), at(10)), 3 * kMiB);
}

TEST(ThroughputWindow, GapRateEndsAfterTwiceTheGap) {
  ThroughputWindow w;
  w.sample_at(0, at(0));
  w.sample_at(uint64_t(10 * kMiB), at(5));
  w.tick_at(at(10));
  EXPECT_DOUBLE_EQ(w.rate(), 2 * kMiB);
  w.tick_at(at(15.5));
  EXPECT_DOUBLE_EQ(w.rate(), 0.0);
}

TEST(ThroughputWindow, QuickGrowthAfterAGapEndsTheGapRate) {
  ThroughputWindow w;
  w.sample_at(0, at(0));
  w.sample_at(uint64_t(10 * kMiB), at(5));
  // 1 MiB one second later: the window rate over [2, 6] s, no gap rate any more.
  const double rate = w.sample_at(uint64_t(11 * kMiB), at(6));
  // Base interpolated at 2 s between (0, 0) and (5, 10 MiB): 4 MiB; (11 - 4) / 4.
  EXPECT_DOUBLE_EQ(rate, 7 * kMiB / 4);
}

TEST(ThroughputWindow, FallingCountStartsOver) {
  ThroughputWindow w;
  w.sample_at(0, at(0));
  w.sample_at(uint64_t(8 * kMiB), at(1));
  EXPECT_EQ(w.sample_at(100, at(2)), 0.0);
  EXPECT_FALSE(w.has_rate());
  EXPECT_EQ(w.last_bytes(), 100u);
  EXPECT_DOUBLE_EQ(w.sample_at(100 + uint64_t(kMiB), at(3)), kMiB);
}

TEST(ThroughputWindow, IdleTicksBringTheRateToZero) {
  ThroughputWindow w = ThroughputWindow::started_at(at(0));
  EXPECT_FALSE(w.has_rate());
  w.sample_at(uint64_t(4 * kMiB), at(1));
  EXPECT_DOUBLE_EQ(w.rate(), 4 * kMiB);
  struct Tick {
    double t;
    double rate;
  };
  // The window slides over [t - 4, t]: the 4 MiB step leaves it at 5 s.
  for (auto [t, rate] :
       {Tick{2, 2 * kMiB}, Tick{3, 4 * kMiB / 3}, Tick{4, kMiB}, Tick{5, 0}, Tick{6, 0}}) {
    w.tick_at(at(t));
    EXPECT_DOUBLE_EQ(w.rate(), rate) << t;
  }
}

// The closing line's rate is the average of the bytes over the seconds it names, whatever the
// window saw last: a transfer that stalled for 4 s before its end, one that sped up at its end, and
// one that ended within the window's first second.
TEST(AverageRate, IsTheBytesOverTheSecondsWhateverTheWindowSawLast) {
  struct Case {
    std::string name;
    std::vector<std::pair<double, double>> samples;  // seconds, MiB so far
    double mib;
    double seconds;
  };
  const std::vector<Case> cases = {
      {"stalled 4 s", {{0, 0}, {1, 12}, {2, 24}, {3, 36}, {7, 36}, {8, 48}}, 48, 8.2},
      {"fast at the end", {{0, 0}, {10, 10}, {11, 60}, {12, 110}}, 110, 12},
      {"within a second", {{0, 0}, {0.8, 300}}, 300, 0.8},
  };
  for (const auto& c : cases) {
    ThroughputWindow window;
    for (auto [t, mib] : c.samples) window.sample_at(uint64_t(mib * kMiB), at(t));
    EXPECT_DOUBLE_EQ(throughput::average_rate(uint64_t(c.mib * kMiB), c.seconds),
                     c.mib * kMiB / c.seconds)
        << c.name;
    if (window.has_rate()) {
      EXPECT_NE(window.rate(), c.mib * kMiB / c.seconds) << c.name;
    }
  }
  EXPECT_EQ(throughput::average_rate(0, 0.0), 0.0);
}

}  // namespace
