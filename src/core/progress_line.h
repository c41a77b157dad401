// The human progress line of both sides of a transfer: the item's count and the rate, then the
// whole batch's count where it holds more than the item, and the time left once the rate is known.
#pragma once

#include <cstdint>
#include <string>

#include "core/throughput.h"

namespace engine {

// "  progress: {:.2}/{:.2} MiB ({:.1}%) avg {:.2} MiB/s" for the item, with the window's rate;
// then "; all {:.2}/{:.2} MiB ({:.1}%)" when the batch holds more than the item, and
// ", {} left" (as "45s", "3m05s" or "2h07m") while the window has a rate above 0.
std::string progress_line(uint64_t item_bytes, uint64_t item_size, uint64_t batch_done,
                          uint64_t batch_total, const throughput::ThroughputWindow& window);

// `seconds` as "45s", "3m05s" or "2h07m", rounded up.
std::string time_left_text(double seconds);

}  // namespace engine
