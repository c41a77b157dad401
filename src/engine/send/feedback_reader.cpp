#include "engine/send/feedback_reader.h"

#include <deque>
#include <mutex>

#include "util/runtime.h"

namespace engine {

// Messages wait in a deque under a mutex; a capacity-1 channel only rings a bell, so the reader
// never blocks and a ring that finds the bell already ringing is simply dropped.
struct FeedbackQueue {
  FeedbackQueue()
      : bell(rt::Runtime::get().executor(), 1), done(rt::Runtime::get().executor(), 1) {}

  std::mutex mutex;
  std::deque<ReceiverFeedback> messages;
  bool reader_ended = false;
  bool receiver_gone = false;
  // The value carries nothing: asio 1.22 cannot build a channel of void(error_code) alone.
  asio::experimental::concurrent_channel<void(asio::error_code, bool)> bell;
  asio::experimental::concurrent_channel<void(asio::error_code, util::Result<void>)> done;

  // False when the receiver is gone; a verdict is queued regardless.
  bool push(const ReceiverFeedback& message, bool always) {
    {
      std::lock_guard lock(mutex);
      if (receiver_gone && !always) return false;
      messages.push_back(message);
    }
    bell.try_send(asio::error_code{}, true);
    return true;
  }

  void end_reader(util::Result<void> result) {
    {
      std::lock_guard lock(mutex);
      reader_ended = true;
    }
    bell.try_send(asio::error_code{}, true);
    done.try_send(asio::error_code{}, std::move(result));
  }
};

FeedbackReceiver::FeedbackReceiver(std::shared_ptr<FeedbackQueue> queue)
    : queue_(std::move(queue)) {}

FeedbackReceiver::~FeedbackReceiver() {
  if (!queue_) return;
  std::lock_guard lock(queue_->mutex);
  queue_->receiver_gone = true;
}

std::optional<ReceiverFeedback> FeedbackReceiver::try_receive() {
  std::lock_guard lock(queue_->mutex);
  if (queue_->messages.empty()) return std::nullopt;
  ReceiverFeedback message = queue_->messages.front();
  queue_->messages.pop_front();
  return message;
}

asio::awaitable<std::optional<ReceiverFeedback>> FeedbackReceiver::receive() {
  for (;;) {
    {
      std::lock_guard lock(queue_->mutex);
      if (!queue_->messages.empty()) {
        ReceiverFeedback message = queue_->messages.front();
        queue_->messages.pop_front();
        co_return message;
      }
      if (queue_->reader_ended) co_return std::nullopt;
    }
    auto [ec, rang] = co_await queue_->bell.async_receive(rt::use_tuple);
    (void)rang;
    if (ec) co_return std::nullopt;
  }
}

asio::awaitable<util::Result<void>> FeedbackReaderJoin::wait() {
  auto [ec, result] = co_await queue_->done.async_receive(rt::use_tuple);
  if (ec) co_return util::fail("receiver feedback reader did not finish");
  co_return result;
}

namespace {

// Reports an end that the loop did not reach itself (the task was stopped).
struct ReaderEnd {
  std::shared_ptr<FeedbackQueue> queue;
  bool reported = false;
  void report(util::Result<void> result) {
    reported = true;
    queue->end_reader(std::move(result));
  }
  ~ReaderEnd() {
    if (!reported) queue->end_reader(util::fail("receiver feedback reader stopped"));
  }
};

asio::awaitable<void> read_feedback(std::shared_ptr<FeedbackQueue> queue,
                                    std::unique_ptr<RecvHalf> in) {
  ReaderEnd end{queue};
  for (;;) {
    util::Result<ReceiverFeedback> message = co_await read_receiver_feedback(*in);
    if (!message) {
      end.report(util::fail(std::move(message.error())));
      co_return;
    }
    const bool verdict = message->kind == ReceiverFeedback::Kind::Verdict;
    const bool delivered = queue->push(*message, verdict);
    if (verdict || !delivered) {
      end.report({});
      co_return;
    }
  }
}

}  // namespace

FeedbackReader spawn_receiver_feedback_reader(std::unique_ptr<RecvHalf> in) {
  auto queue = std::make_shared<FeedbackQueue>();
  rt::spawn_scoped(read_feedback(queue, std::move(in)));
  return FeedbackReader{FeedbackReceiver(queue), FeedbackReaderJoin(queue)};
}

}  // namespace engine
