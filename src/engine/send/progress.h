// The sender's progress lines: one human line in MiB and two machine-readable byte counts, printed
// for receiver-confirmed progress and for locally written progress alike.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/output.h"
#include "core/throughput.h"
#include "engine/stream/transfer_item.h"
#include "util/error.h"

namespace engine {

inline constexpr double kMiB = 1048576.0;

// The progress line (progress_line) with the window's rate, "item-progress-bytes: {}/{}" and
// "sender-batch-progress-bytes: {}".
std::array<std::string, 3> progress_lines(uint64_t item_bytes, uint64_t item_size,
                                          uint64_t batch_bytes, uint64_t batch_total,
                                          const throughput::ThroughputWindow& window);

// Where each item starts in the batch: the sizes of the items with a source before it (saturating).
// Taken once per batch, so a report costs the same for the last of many items as for the first.
std::vector<uint64_t> batch_starts(std::span<const PreparedItem> items);

// The lines for `confirmed` bytes of item `index`: the batch count is the item's start (from
// batch_starts of the same list) plus `confirmed`, never below the count sampled into `window`
// before, and is sampled into it. Fails with "receiver progress item is missing" (and leaves the
// window alone) for an index outside the list.
util::Result<std::array<std::string, 3>> confirmed_progress_lines(
    std::span<const PreparedItem> items, std::span<const uint64_t> starts, size_t index,
    uint64_t confirmed, throughput::ThroughputWindow& window);

// Prints the confirmed-progress lines as log lines, into `lines` when given (they leave with it).
util::Result<void> log_confirmed_progress(std::span<const PreparedItem> items,
                                          std::span<const uint64_t> starts, size_t index,
                                          uint64_t confirmed, throughput::ThroughputWindow& window,
                                          LogLineGroup* lines = nullptr);

}  // namespace engine
