/*
 * Turns byte counts and a window's current rate into one line of text. It only reads the window,
 * so the rate is as fresh as the caller's last sample or tick.
 */
#include "core/progress_line.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine {

namespace {

constexpr double kMebibyte = 1048576.0;

double percent(uint64_t done, uint64_t total) {
  // A zero total is divided as 1, so an empty item shows 0.0% rather than NaN.
  return double(done) / double(std::max<uint64_t>(total, 1)) * 100.0;
}

}  // namespace

std::string time_left_text(double seconds) {
  const auto whole = static_cast<uint64_t>(std::ceil(std::max(seconds, 0.0)));
  if (whole < 60) return fmt::format("{}s", whole);
  if (whole < 3600) return fmt::format("{}m{:02}s", whole / 60, whole % 60);
  // Seconds are dropped from here on, so the minutes round up again: 3601 s gives 3660 / 60 = 61
  // minutes, shown as 1h01m.
  const uint64_t minutes = (whole + 59) / 60;
  return fmt::format("{}h{:02}m", minutes / 60, minutes % 60);
}

std::string progress_line(uint64_t item_bytes, uint64_t item_size, uint64_t batch_done,
                          uint64_t batch_total, const throughput::ThroughputWindow& window) {
  std::string line = fmt::format("  progress: {:.2f}/{:.2f} MiB ({:.1f}%) avg {:.2f} MiB/s",
                                 double(item_bytes) / kMebibyte, double(item_size) / kMebibyte,
                                 percent(item_bytes, item_size), window.rate() / kMebibyte);
  // Caps the batch figures at 100%; at the cap the time left is omitted too.
  batch_done = std::min(batch_done, batch_total);
  if (batch_total != item_size) {
    line += fmt::format("; all {:.2f}/{:.2f} MiB ({:.1f}%)", double(batch_done) / kMebibyte,
                        double(batch_total) / kMebibyte, percent(batch_done, batch_total));
  }
  if (window.has_rate() && window.rate() > 0 && batch_done < batch_total) {
    line += ", " + time_left_text(double(batch_total - batch_done) / window.rate()) + " left";
  }
  return line;
}

}  // namespace engine
