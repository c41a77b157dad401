/*
 * Feeds fixed bytes to the feedback reader task and checks both the messages it delivers and the
 * result it ends with. The messages are drained until their channel closes, and only then is the
 * task awaited, since the channel's end does not tell success from failure.
 */
#include "engine/send/feedback_reader.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "util/runtime.h"

namespace {

using engine::ReceiverFeedback;
using send_test::bytes_of;

using send_test::concat;

struct FeedbackOutcome {
  std::vector<ReceiverFeedback> messages;
  util::Result<void> reader;
};

asio::awaitable<FeedbackOutcome> read_everything(util::Bytes wire) {
  auto reader = engine::spawn_receiver_feedback_reader(
      std::make_unique<send_test::BytesRecvHalf>(std::move(wire)));
  FeedbackOutcome out;
  while (auto message = co_await reader.messages.receive()) out.messages.push_back(*message);
  out.reader = co_await reader.task.wait();
  co_return out;
}

TEST(FeedbackReaderTask, DeliversInOrderUntilTheVerdict) {
  // The progress message after OKAY is well formed, so its absence from the result shows that the
  // reader stops at the verdict.
  const util::Bytes wire = concat({engine::encode_resume(1, 0), engine::encode_progress(1, 7),
                                   bytes_of("OKAY"), engine::encode_progress(1, 9)});
  FeedbackOutcome out = rt::block_on(read_everything(wire));
  EXPECT_TRUE(out.reader);
  const std::vector<ReceiverFeedback> expected = {ReceiverFeedback::resume(1, 0),
                                                  ReceiverFeedback::progress(1, 7),
                                                  ReceiverFeedback::verdict({'O', 'K', 'A', 'Y'})};
  EXPECT_EQ(out.messages, expected);
}

TEST(FeedbackReaderTask, StreamEndingMidMessageEndsTheReaderWithItsContext) {
  util::Bytes wire = concat({engine::encode_progress(0, 1), engine::encode_progress(0, 2)});
  // The second message loses its last eight bytes. The first is still delivered, and the error
  // names the field that was cut.
  wire.resize(wire.size() - 8);
  FeedbackOutcome out = rt::block_on(read_everything(wire));
  EXPECT_EQ(out.messages, std::vector{ReceiverFeedback::progress(0, 1)});
  ASSERT_FALSE(out.reader);
  EXPECT_EQ(out.reader.error().chain(), "read receiver progress: stream ended early");
}

TEST(FeedbackReaderTask, UnknownWordEndsTheReader) {
  // Four bytes make a complete tag, so this is refused as unknown and not as a stream that ended
  // early.
  FeedbackOutcome out = rt::block_on(read_everything(bytes_of("CAP3")));
  EXPECT_TRUE(out.messages.empty());
  ASSERT_FALSE(out.reader);
  EXPECT_EQ(out.reader.error().message(), "invalid receiver feedback tag: \"CAP3\"");
}

}  // namespace
