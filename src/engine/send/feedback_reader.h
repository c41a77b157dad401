// The task that reads a feedback-mode receiver's messages off the reverse direction of the
// transfer stream, so reading never waits behind the sender's writes, and the unbounded queue that
// hands them to the send attempt in arrival order.
#pragma once

#include <memory>
#include <optional>

#include "engine/send/stream_format.h"
#include "engine/stream_io.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine {

struct FeedbackQueue;

// The send attempt's end of the queue. Dropping it tells the reader to stop at its next message.
class FeedbackReceiver {
 public:
  explicit FeedbackReceiver(std::shared_ptr<FeedbackQueue> queue);
  FeedbackReceiver(FeedbackReceiver&&) noexcept = default;
  FeedbackReceiver& operator=(FeedbackReceiver&&) noexcept = default;
  ~FeedbackReceiver();

  // The next message, waiting for it; nothing once the reader has ended and every message was
  // taken (or when the wait is cancelled).
  asio::awaitable<std::optional<ReceiverFeedback>> receive();
  // A message that is already waiting, without waiting.
  std::optional<ReceiverFeedback> try_receive();

 private:
  std::shared_ptr<FeedbackQueue> queue_;
};

// Completes with the reader task's result once it has ended.
class FeedbackReaderJoin {
 public:
  explicit FeedbackReaderJoin(std::shared_ptr<FeedbackQueue> queue) : queue_(std::move(queue)) {}
  asio::awaitable<util::Result<void>> wait();

 private:
  std::shared_ptr<FeedbackQueue> queue_;
};

struct FeedbackReader {
  FeedbackReceiver messages;
  FeedbackReaderJoin task;
};

// Starts the reader on `in`, which it owns from then on. It reads until a verdict ("OKAY" or
// "FAIL", delivered even when nobody receives any more), a read failure or an unknown word, or
// until it has a message to deliver and the receiver is gone.
FeedbackReader spawn_receiver_feedback_reader(std::unique_ptr<RecvHalf> in);

}  // namespace engine
