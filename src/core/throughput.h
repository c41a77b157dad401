// The program's transfer-rate estimator: bytes per second over a 4-second sliding window of a
// cumulative byte count, with a gap rate for counts that grow only in rare large steps.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace throughput {

class ThroughputWindow {
 public:
  using Clock = std::chrono::steady_clock;

  // The empty window: no samples, no rate.
  ThroughputWindow() = default;
  // A window anchored at the current instant with a count of 0 (one sample, no rate yet).
  static ThroughputWindow started();
  static ThroughputWindow started_at(Clock::time_point now);

  // Records the cumulative count at the current instant and returns the rate in bytes per second.
  // A count below the previous one starts the window over.
  double sample(uint64_t count) { return sample_at(count, Clock::now()); }
  double sample_at(uint64_t count, Clock::time_point now);
  // Adds a sample of the latest count at `now` (at most one per second) and recomputes the rate,
  // so a displayed rate falls while nothing arrives.
  void tick_at(Clock::time_point now);

  double rate() const { return rate_; }
  bool has_rate() const { return has_rate_; }
  uint64_t last_bytes() const { return last_bytes_; }

 private:
  // A few samples at most (one a second over the window, and the one before it), kept in place:
  // a desktop makes a window for each of 50,000 rows, and one that asked for memory for its first
  // sample cost each of them an allocation and a release.
  static constexpr size_t kMostSamples = 6;
  std::array<std::pair<Clock::time_point, uint64_t>, kMostSamples> samples_{};
  size_t sample_count_ = 0;
  void drop_oldest_sample();
  std::optional<Clock::time_point> last_change_at_;
  uint64_t last_change_bytes_ = 0;
  double gap_rate_ = 0;
  std::optional<Clock::duration> gap_;
  uint64_t last_bytes_ = 0;
  double rate_ = 0;
  bool has_rate_ = false;
};

// The rate of a transfer's closing line: the plain average of the `bytes` it names over the
// `seconds` it names, so that the line's three figures agree. The window's rate is that of its
// last 4 seconds only: after a stall, or on a path whose rate swings, it is far from the average.
double average_rate(uint64_t bytes, double seconds);

}  // namespace throughput
