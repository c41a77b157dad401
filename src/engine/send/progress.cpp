#include "engine/send/progress.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "core/engine_events.h"
#include "core/output.h"
#include "core/progress_line.h"

namespace engine {

std::array<std::string, 3> progress_lines(uint64_t item_bytes, uint64_t item_size,
                                          uint64_t batch_bytes, uint64_t batch_total,
                                          const throughput::ThroughputWindow& window) {
  return {
      progress_line(item_bytes, item_size, batch_bytes, batch_total, window),
      fmt::format("item-progress-bytes: {}/{}", item_bytes, item_size),
      fmt::format("sender-batch-progress-bytes: {}", batch_bytes),
  };
}

std::vector<uint64_t> batch_starts(std::span<const PreparedItem> items) {
  std::vector<uint64_t> starts;
  starts.reserve(items.size());
  uint64_t before = 0;
  for (const auto& item : items) {
    starts.push_back(before);
    if (item.source) {
      before = item.size > std::numeric_limits<uint64_t>::max() - before
                   ? std::numeric_limits<uint64_t>::max()
                   : before + item.size;
    }
  }
  return starts;
}

util::Result<std::array<std::string, 3>> confirmed_progress_lines(
    std::span<const PreparedItem> items, std::span<const uint64_t> starts, size_t index,
    uint64_t confirmed, throughput::ThroughputWindow& window) {
  if (index >= items.size() || index >= starts.size()) {
    return util::fail("receiver progress item is missing");
  }
  const uint64_t before = starts[index];
  const uint64_t reached = confirmed > std::numeric_limits<uint64_t>::max() - before
                               ? std::numeric_limits<uint64_t>::max()
                               : before + confirmed;
  // The receiver commits items in the background and confirms each when it is done, so the last
  // word on an item can come after progress on a later one, which already counted the earlier
  // item whole. Such a report adds nothing to the batch count and must not take it back: a count
  // that falls would also restart the rate window.
  const uint64_t batch = std::max(reached, window.last_bytes());
  window.sample(batch);
  const PreparedItem& last = items.back();
  const uint64_t total = starts.back() + (last.source ? last.size : 0);
  return progress_lines(confirmed, items[index].size, batch, total, window);
}

util::Result<void> log_confirmed_progress(std::span<const PreparedItem> items,
                                          std::span<const uint64_t> starts, size_t index,
                                          uint64_t confirmed, throughput::ThroughputWindow& window,
                                          LogLineGroup* lines) {
  KZ_TRY(auto texts, confirmed_progress_lines(items, starts, index, confirmed, window));
  LogLineGroup own;
  LogLineGroup& group = lines ? *lines : own;
  for (const auto& text : texts) group.add(text);
  events::print(events::ItemProgress{confirmed, items[index].size, window.last_bytes()});
  return {};
}

}  // namespace engine
