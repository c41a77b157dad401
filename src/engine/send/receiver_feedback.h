// What a sender knows from a feedback-mode receiver: the resume offset waiting for each item, the
// confirmed-progress rate and the verdict, and the checks applied to each message.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/throughput.h"
#include "engine/send/progress.h"
#include "engine/stream/stream_format.h"
#include "engine/stream/transfer_item.h"
#include "util/error.h"

namespace engine {

struct ReceiverFeedbackState {
  explicit ReceiverFeedbackState(std::span<const PreparedItem> items)
      : resume_offsets(items.size()), batch_starts(engine::batch_starts(items)) {}

  // One start offset per manifest entry, filled by "RSM3" and emptied when the sender takes it.
  std::vector<std::optional<uint64_t>> resume_offsets;
  // Where each entry starts in the batch, for the progress lines.
  std::vector<uint64_t> batch_starts;
  throughput::ThroughputWindow throughput;
  std::optional<Word> verdict;
};

// Checks one message against the batch and records it; resume offsets above 0 and every progress
// report print the confirmed-progress lines (into `lines` when given).
util::Result<void> apply_receiver_feedback(const ReceiverFeedback& message,
                                           std::span<const PreparedItem> items,
                                           ReceiverFeedbackState& state,
                                           LogLineGroup* lines = nullptr);

}  // namespace engine
