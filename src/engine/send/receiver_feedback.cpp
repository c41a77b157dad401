#include "engine/send/receiver_feedback.h"

#include <fmt/format.h>

#include "engine/send/progress.h"

namespace engine {

util::Result<void> apply_receiver_feedback(const ReceiverFeedback& message,
                                           std::span<const PreparedItem> items,
                                           ReceiverFeedbackState& state, LogLineGroup* lines) {
  const size_t i = message.index;
  switch (message.kind) {
    case ReceiverFeedback::Kind::Resume:
      if (i >= items.size()) return util::fail("receiver resumed an unknown item");
      if (!items[i].source || message.value > items[i].size) {
        return util::fail(fmt::format("receiver sent an invalid resume offset for item {}", i));
      }
      state.resume_offsets[i] = message.value;
      if (message.value > 0)
        return log_confirmed_progress(items, state.batch_starts, i, message.value, state.throughput,
                                      lines);
      return {};
    case ReceiverFeedback::Kind::Progress:
      if (i >= items.size()) return util::fail("receiver reported progress for an unknown item");
      if (!items[i].source || message.value > items[i].size) {
        return util::fail(fmt::format("receiver sent invalid progress for item {}", i));
      }
      return log_confirmed_progress(items, state.batch_starts, i, message.value, state.throughput,
                                    lines);
    case ReceiverFeedback::Kind::Verdict:
      state.verdict = message.word;
      return {};
  }
  return {};
}

}  // namespace engine
