// The task that reads a feedback-mode receiver's messages off the reverse direction of the
// transfer stream, so reading never waits behind the sender's writes, and the unbounded queue that
// hands them to the send attempt in arrival order.
#pragma once

#include <memory>
#include <optional>

#include "core/stream_io.h"
#include "engine/stream/stream_format.h"
#include "util/asio.h"
#include "util/async_queue.h"
#include "util/error.h"

namespace engine {

// The send attempt's end of the queue. Dropping it closes the queue, which tells the reader to stop
// at its next message.
class FeedbackReceiver {
 public:
  explicit FeedbackReceiver(std::shared_ptr<util::AsyncQueue<ReceiverFeedback>> queue)
      : queue_(std::move(queue)) {}
  FeedbackReceiver(FeedbackReceiver&&) noexcept = default;
  FeedbackReceiver& operator=(FeedbackReceiver&&) = delete;
  ~FeedbackReceiver() {
    if (queue_) queue_->close();
  }

  // The next message, waiting for it; nothing once the reader has ended and every message was
  // taken (or when the wait is cancelled, which loses no message).
  asio::awaitable<std::optional<ReceiverFeedback>> receive() { return queue_->pop(); }
  // A message that is already waiting, without waiting.
  std::optional<ReceiverFeedback> try_receive() { return queue_->try_pop(); }

 private:
  std::shared_ptr<util::AsyncQueue<ReceiverFeedback>> queue_;
};

// Completes with the reader task's result once it has ended.
class FeedbackReaderJoin {
 public:
  explicit FeedbackReaderJoin(std::shared_ptr<util::AsyncQueue<util::Result<void>>> result)
      : result_(std::move(result)) {}
  asio::awaitable<util::Result<void>> wait();

 private:
  std::shared_ptr<util::AsyncQueue<util::Result<void>>> result_;
};

struct FeedbackReader {
  FeedbackReceiver messages;
  FeedbackReaderJoin task;
};

// Starts the reader on `in`, which it owns from then on. It reads until a verdict ("OKAY" or
// "FAIL"), a read failure or an unknown word, or until it has a message to deliver and the
// receiver is gone.
FeedbackReader spawn_receiver_feedback_reader(std::unique_ptr<RecvHalf> in);

}  // namespace engine
