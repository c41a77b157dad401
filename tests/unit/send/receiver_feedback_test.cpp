/*
 * Checks what a sender does with the receiver's messages and how it turns confirmed bytes into
 * progress lines. apply_receiver_feedback() tests a message against the item list and, if it fits,
 * records it in a ReceiverFeedbackState; confirmed_progress_lines() adds an item's confirmed bytes
 * to the start given by batch_starts() and formats the result. Both keep the batch count in a
 * ThroughputWindow, which carries over from call to call.
 */
#include "engine/send/receiver_feedback.h"

#include <gtest/gtest.h>

#include "engine/send/progress.h"

namespace {

using engine::ItemKind;
using engine::PreparedItem;
using engine::ReceiverFeedback;

const std::vector<PreparedItem> kItems = {
    {"D", std::nullopt, ItemKind::Directory, 0, {}},
    {"D/a", "/s/D/a", ItemKind::File, 10, {}},
    {"t", "/v/t", ItemKind::Text, 5, {}},
};

TEST(ReceiverFeedback, Checks) {
  struct Case {
    ReceiverFeedback message;
    const char* error;
  };
  // Offsets up to and including the item's size are accepted: item 1 has 10 bytes, so 10 passes
  // and 11 does not. A folder is refused even at offset 0, and index 3 is the first one past the
  // list.
  const Case cases[] = {
      {ReceiverFeedback::resume(3, 0), "receiver resumed an unknown item"},
      {ReceiverFeedback::resume(0, 0), "receiver sent an invalid resume offset for item 0"},
      {ReceiverFeedback::resume(1, 11), "receiver sent an invalid resume offset for item 1"},
      {ReceiverFeedback::progress(3, 0), "receiver reported progress for an unknown item"},
      {ReceiverFeedback::progress(0, 0), "receiver sent invalid progress for item 0"},
      {ReceiverFeedback::progress(2, 6), "receiver sent invalid progress for item 2"},
      {ReceiverFeedback::resume(1, 0), nullptr},
      {ReceiverFeedback::resume(1, 10), nullptr},
      {ReceiverFeedback::progress(2, 0), nullptr},
      {ReceiverFeedback::progress(2, 5), nullptr},
  };
  for (const auto& c : cases) {
    engine::ReceiverFeedbackState state(kItems);
    auto result = engine::apply_receiver_feedback(c.message, kItems, state);
    if (c.error) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message(), c.error);
    } else {
      EXPECT_TRUE(result) << result.error().chain();
    }
  }
}

TEST(ReceiverFeedback, LaterResumeOffsetWinsAndVerdictIsRecorded) {
  engine::ReceiverFeedbackState state(kItems);
  ASSERT_TRUE(engine::apply_receiver_feedback(ReceiverFeedback::resume(1, 0), kItems, state));
  // Resuming from zero confirms no bytes, so it leaves no sample behind.
  EXPECT_FALSE(state.throughput.last_bytes());
  ASSERT_TRUE(engine::apply_receiver_feedback(ReceiverFeedback::resume(1, 4), kItems, state));
  EXPECT_EQ(state.resume_offsets[1], 4u);
  EXPECT_EQ(state.throughput.last_bytes(), 4u);
  ASSERT_TRUE(engine::apply_receiver_feedback(ReceiverFeedback::progress(2, 3), kItems, state));
  // Item 1 counts in full once item 2 is reported, whatever its resume offset was: 10 + 3 = 13.
  EXPECT_EQ(state.throughput.last_bytes(), 13u);
  EXPECT_FALSE(state.verdict);
  ASSERT_TRUE(engine::apply_receiver_feedback(ReceiverFeedback::verdict({'F', 'A', 'I', 'L'}),
                                              kItems, state));
  EXPECT_EQ(state.verdict, (engine::Word{'F', 'A', 'I', 'L'}));
}

TEST(ConfirmedProgress, LinesCountEarlierItemsWhole) {
  constexpr uint64_t MiB = 1048576;
  const std::vector<PreparedItem> items = {
      {"a", "/a", ItemKind::File, 10 * MiB, {}}, {"D", std::nullopt, ItemKind::Directory, 0, {}},
      {"b", "/b", ItemKind::File, 20 * MiB, {}}, {"c", "/c", ItemKind::File, 30 * MiB, {}},
      {"e", "/e", ItemKind::File, 0, {}},
  };
  throughput::ThroughputWindow window;
  const std::vector<uint64_t> starts = engine::batch_starts(items);
  // Each start is the sum of the sizes before it. The folder adds nothing, so b starts at 10 MiB
  // just as the folder does.
  EXPECT_EQ(starts, (std::vector<uint64_t>{0, 10 * MiB, 10 * MiB, 30 * MiB, 60 * MiB}));
  // Item 3 starts at 30 MiB, so 15 MiB of it make 45 of 60 MiB, or 75%; in bytes, 45 * 1048576 =
  // 47185920.
  auto lines = engine::confirmed_progress_lines(items, starts, 3, 15 * MiB, window);
  ASSERT_TRUE(lines);
  // No rate yet after one sample: no time left.
  EXPECT_EQ((*lines)[0],
            "  progress: 15.00/30.00 MiB (50.0%) avg 0.00 MiB/s; all 45.00/60.00 MiB (75.0%)");
  EXPECT_EQ((*lines)[1], "item-progress-bytes: 15728640/31457280");
  EXPECT_EQ((*lines)[2], "sender-batch-progress-bytes: 47185920");

  // An empty item must not divide by its size: it shows 0.0%, while the batch stands at 60 + 0
  // MiB, its full total.
  auto empty = engine::confirmed_progress_lines(items, starts, 4, 0, window);
  ASSERT_TRUE(empty);
  EXPECT_EQ((*empty)[0],
            "  progress: 0.00/0.00 MiB (0.0%) avg 0.00 MiB/s; all 60.00/60.00 MiB (100.0%)");

  auto missing = engine::confirmed_progress_lines(items, starts, 5, 0, window);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "receiver progress item is missing");
  // The refused index left no sample, so the count is still that of the empty item's report.
  EXPECT_EQ(window.last_bytes(), 60 * MiB);
}

// The receiver confirms an item once its file work is done, which can be after progress on the
// next item: that late word adds nothing to the batch count and does not take it back.
TEST(ConfirmedProgress, LateWordOnAnEarlierItemKeepsTheBatchCount) {
  const std::vector<PreparedItem> items = {
      {"a", "/a", ItemKind::File, 3, {}},
      {"b", "/b", ItemKind::File, 3000000, {}},
      {"c", "/c", ItemKind::File, 10, {}},
  };
  struct Report {
    size_t index;
    uint64_t confirmed;
    const char* item_line;
    const char* batch_line;
  };
  // The second report alone would give 0 + 3 = 3, below the 2212311 already reached, so the batch
  // line stays while the item line follows the report. The fifth gives 3 + 3000000 = 3000003,
  // below the 3000007 that c had brought it to, and stays as well.
  const Report reports[] = {
      {1, 2212308, "item-progress-bytes: 2212308/3000000", "sender-batch-progress-bytes: 2212311"},
      {0, 3, "item-progress-bytes: 3/3", "sender-batch-progress-bytes: 2212311"},
      {1, 2531954, "item-progress-bytes: 2531954/3000000", "sender-batch-progress-bytes: 2531957"},
      {2, 4, "item-progress-bytes: 4/10", "sender-batch-progress-bytes: 3000007"},
      {1, 3000000, "item-progress-bytes: 3000000/3000000", "sender-batch-progress-bytes: 3000007"},
      {2, 10, "item-progress-bytes: 10/10", "sender-batch-progress-bytes: 3000013"},
  };
  // Shared by the whole series: with a new window per report there would be no earlier count to
  // hold on to.
  throughput::ThroughputWindow window;
  const std::vector<uint64_t> starts = engine::batch_starts(items);
  for (const auto& r : reports) {
    auto lines = engine::confirmed_progress_lines(items, starts, r.index, r.confirmed, window);
    ASSERT_TRUE(lines);
    EXPECT_EQ((*lines)[1], r.item_line);
    EXPECT_EQ((*lines)[2], r.batch_line);
  }
}

TEST(ConfirmedProgress, RateAndRounding) {
  throughput::ThroughputWindow window;
  const auto start = throughput::ThroughputWindow::Clock::now();
  // Explicit times put the samples exactly one second apart, so the rate is 3.5 MiB/s.
  window.sample_at(0, start);
  window.sample_at(uint64_t(3.5 * 1048576), start + std::chrono::seconds(1));
  // 1536 of 4096 bytes is 37.5% though both amounts round to 0.00 MiB. The 2560 bytes left need
  // far less than a second, which is shown as 1s and not 0s. With the two pairs equal, the line
  // has no part for the whole batch.
  const auto lines = engine::progress_lines(1536, 4096, 1536, 4096, window);
  EXPECT_EQ(lines[0], "  progress: 0.00/0.00 MiB (37.5%) avg 3.50 MiB/s, 1s left");
}

}  // namespace
