#include "engine/send/feedback_reader.h"

#include "util/runtime.h"

namespace engine {

using MessageQueue = util::AsyncQueue<ReceiverFeedback>;
using ResultQueue = util::AsyncQueue<util::Result<void>>;

asio::awaitable<util::Result<void>> FeedbackReaderJoin::wait() {
  auto result = co_await result_->pop();
  if (!result) co_return util::fail("receiver feedback reader did not finish");
  co_return std::move(*result);
}

namespace {

// Ends the message queue and hands over the task's result, also when the task was stopped before
// it reached an end of its own.
struct ReaderEnd {
  std::shared_ptr<MessageQueue> messages;
  std::shared_ptr<ResultQueue> result;
  bool reported = false;
  void report(util::Result<void> r) {
    reported = true;
    messages->close();
    result->push(std::move(r));
    result->close();
  }
  ~ReaderEnd() {
    if (!reported) report(util::fail("receiver feedback reader stopped"));
  }
};

asio::awaitable<void> read_feedback(std::shared_ptr<MessageQueue> messages,
                                    std::shared_ptr<ResultQueue> result,
                                    std::unique_ptr<RecvHalf> in) {
  ReaderEnd end{messages, std::move(result)};
  for (;;) {
    util::Result<ReceiverFeedback> message = co_await read_receiver_feedback(*in);
    if (!message) {
      end.report(util::fail(std::move(message.error())));
      co_return;
    }
    // A verdict ends the reader whether or not anybody takes it; nothing after it is read.
    const bool verdict = message->kind == ReceiverFeedback::Kind::Verdict;
    const bool delivered = messages->push(*message);
    if (verdict || !delivered) {
      end.report({});
      co_return;
    }
  }
}

}  // namespace

FeedbackReader spawn_receiver_feedback_reader(std::unique_ptr<RecvHalf> in) {
  auto ex = rt::Runtime::get().executor();
  auto messages = std::make_shared<MessageQueue>(ex);
  auto result = std::make_shared<ResultQueue>(ex);
  rt::spawn_scoped(read_feedback(messages, result, std::move(in))).detach();
  return FeedbackReader{FeedbackReceiver(messages), FeedbackReaderJoin(result)};
}

}  // namespace engine
