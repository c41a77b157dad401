/*
 * Estimates a transfer rate from samples of a running byte count. sample_at notes when the count
 * last grew and hands over to tick_at, which stores at most one sample a second and divides the
 * growth inside the window by the time it covers. Growth after a silence longer than the window
 * sets a gap rate, which replaces the window's rate for a limited time.
 */
#include "core/throughput.h"

#include <algorithm>

namespace throughput {
namespace {

using namespace std::chrono_literals;
using Clock = ThroughputWindow::Clock;

constexpr Clock::duration kWindow = 4s;
constexpr Clock::duration kSpacing = 1s;

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

ThroughputWindow ThroughputWindow::started() {
  return started_at(Clock::now());
}

ThroughputWindow ThroughputWindow::started_at(Clock::time_point now) {
  ThroughputWindow w;
  // The start counts as a change, so a first step that arrives after more than 4 seconds already
  // yields a gap rate.
  w.last_change_at_ = now;
  w.last_change_bytes_ = 0;
  w.tick_at(now);
  return w;
}

double ThroughputWindow::sample_at(uint64_t count, Clock::time_point now) {
  if (count < last_bytes_) *this = ThroughputWindow();
  if (count > last_bytes_) {
    if (last_change_at_) {
      const Clock::duration gap = now - *last_change_at_;
      // A step of 8 MiB after 8 s of silence gives 1 MiB/s; if a gap rate of 3 MiB/s was in force,
      // the mean of 2 MiB/s is kept.
      if (gap > kWindow) {
        const double grown = count > last_change_bytes_ ? double(count - last_change_bytes_) : 0.0;
        const double this_rate = grown / seconds(gap);
        gap_rate_ = gap_ ? (this_rate + gap_rate_) / 2 : this_rate;
        gap_ = gap;
      } else {
        gap_.reset();
      }
    }
    last_change_at_ = now;
    last_change_bytes_ = count;
  } else if (!last_change_at_) {
    last_change_at_ = now;
    last_change_bytes_ = count;
  }
  last_bytes_ = count;
  tick_at(now);
  return rate_;
}

void ThroughputWindow::drop_oldest_sample() {
  std::move(samples_.begin() + 1, samples_.begin() + sample_count_, samples_.begin());
  --sample_count_;
}

void ThroughputWindow::tick_at(Clock::time_point now) {
  // A count that comes too soon for a sample is not lost: last_bytes_ holds it for the next one.
  if (sample_count_ > 0 && now - samples_[sample_count_ - 1].first < kSpacing) return;
  // Samples a second apart over the window leave room to spare; a full window gives up its
  // oldest, which the cut below would drop next anyway.
  if (sample_count_ == kMostSamples) drop_oldest_sample();
  samples_[sample_count_++] = {now, last_bytes_};
  const Clock::time_point cutoff = now.time_since_epoch() >= kWindow ? now - kWindow : now;
  while (sample_count_ >= 3 && samples_[1].first <= cutoff) drop_oldest_sample();
  if (sample_count_ < 2) return;
  const auto& [oldest_at, oldest_count] = samples_[0];
  const Clock::time_point start = std::max(cutoff, oldest_at);
  if (now - start < kSpacing) return;
  double base = double(oldest_count);
  if (oldest_at < cutoff) {
    const auto& [next_at, next_count] = samples_[1];
    const double grown = next_count > oldest_count ? double(next_count - oldest_count) : 0.0;
    // Interpolates the count at the cutoff: with 100 bytes at 5 s, 300 at 7 s and the cutoff at 6
    // s, base becomes 200.
    base += seconds(cutoff - oldest_at) / seconds(next_at - oldest_at) * grown;
  }
  const double latest = double(last_bytes_);
  rate_ = (latest > base ? latest - base : 0.0) / seconds(now - start);
  if (gap_ && last_change_at_) {
    // A doubled gap that does not fit the duration type counts as unlimited.
    const bool fits = *gap_ <= Clock::duration::max() / 2;
    // After a 10 s gap the gap rate holds until more than 20 s pass without growth; then the
    // window's own rate shows again.
    if (!fits || now - *last_change_at_ <= *gap_ * 2) {
      rate_ = gap_rate_;
    } else {
      gap_.reset();
    }
  }
  has_rate_ = true;
}

double average_rate(uint64_t bytes, double seconds) {
  return seconds > 0 ? double(bytes) / seconds : 0.0;
}

}  // namespace throughput
