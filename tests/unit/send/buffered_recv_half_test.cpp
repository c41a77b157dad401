// The feedback reader over a real QUIC stream on 127.0.0.1, reading through the buffered half and
// through the plain one: the same messages however the receiver's writes cut them, and the same
// error when the stream ends inside a field.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/p2p_stream.h"
#include "engine/send/feedback_reader.h"
#include "engine/stream/stream_format.h"
#include "test_support.h"
#include "unit/p2p/loopback.h"
#include "util/runtime.h"

namespace {

using asio::awaitable;
using engine::ReceiverFeedback;
using p2p_test::connect_pair;
using p2p_test::kAlpn;
using p2p_test::loopback_endpoint;
using p2p_test::open_stream;
using send_test::concat;

struct Outcome {
  std::vector<ReceiverFeedback> messages;
  std::string error;  // empty when the reader ended well
};

// The receiver's side writes `writes` one after another and ends the stream; the sender's side
// reads them with the feedback reader through the chosen half.
awaitable<Outcome> exchange(std::vector<util::Bytes> writes, bool buffered) {
  auto a = loopback_endpoint({kAlpn});
  auto b = loopback_endpoint({});
  auto pair = co_await connect_pair(b, a);
  auto streams = co_await open_stream(pair);
  Outcome out;
  if (!streams) co_return out;
  std::unique_ptr<engine::RecvHalf> in;
  if (buffered) {
    in = std::make_unique<engine::BufferedP2pRecvHalf>(std::move(streams->client.recv));
  } else {
    in = std::make_unique<engine::P2pRecvHalf>(std::move(streams->client.recv));
  }
  auto reader = engine::spawn_receiver_feedback_reader(std::move(in));
  for (const auto& w : writes) {
    EXPECT_TRUE(co_await streams->server.send.write_all(w));
    // Lets each write go out on its own, so that the reads see the cuts.
    co_await rt::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(co_await streams->server.send.finish());
  while (auto message = co_await reader.messages.receive()) out.messages.push_back(*message);
  auto ended = co_await reader.task.wait();
  if (!ended) out.error = ended.error().chain();
  pair.client.close(0, "done");
  co_await a->close();
  co_await b->close();
  co_return out;
}

TEST(BufferedRecvHalf, FeedbackReadsTheSameAsThroughThePlainHalf) {
  const util::Bytes progress = engine::encode_progress(0, 262144);
  const util::Bytes okay = {'O', 'K', 'A', 'Y'};
  struct Case {
    const char* name;
    std::vector<util::Bytes> writes;
    std::vector<ReceiverFeedback> messages;
    const char* error;  // a part of the error text; none when the reader ends well
  } cases[] = {
      {"several messages in one write, then one cut inside its fields",
       {concat({engine::encode_resume(0, 0), engine::encode_resume(1, 0), progress}),
        util::Bytes(progress.begin(), progress.begin() + 6),
        concat({util::Bytes(progress.begin() + 6, progress.end()), okay,
                engine::encode_progress(0, 1)})},
       {ReceiverFeedback::resume(0, 0), ReceiverFeedback::resume(1, 0),
        ReceiverFeedback::progress(0, 262144), ReceiverFeedback::progress(0, 262144),
        ReceiverFeedback::verdict({'O', 'K', 'A', 'Y'})},
       nullptr},
      {"the stream ends inside an index",
       {concat({progress, util::Bytes(progress.begin(), progress.begin() + 6)})},
       {ReceiverFeedback::progress(0, 262144)},
       "read progress item index"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome plain = rt::block_on(exchange(c.writes, false));
    Outcome buffered = rt::block_on(exchange(c.writes, true));
    EXPECT_EQ(buffered.messages, c.messages);
    EXPECT_EQ(plain.messages, c.messages);
    EXPECT_EQ(buffered.error, plain.error);
    if (c.error) {
      EXPECT_NE(buffered.error.find(c.error), std::string::npos) << buffered.error;
      EXPECT_NE(buffered.error.find("stream ended early"), std::string::npos) << buffered.error;
    } else {
      EXPECT_EQ(buffered.error, "");
    }
  }
}

}  // namespace
