#include "engine/sender_input.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <stop_token>
#include <thread>
#include <variant>

#include "engine/input_lines.h"
#include "util/encoding.h"
#include "util/runtime.h"
#include "util/stop_wake.h"

namespace sender_input {
namespace {

struct Item {
  enum class Kind { Line, Error, End };
  Kind kind;
  std::string line;
  std::error_code error;
};

using Queue = asio::experimental::concurrent_channel<void(std::error_code, Item)>;

}  // namespace

struct SenderInput::Shared {
  explicit Shared(asio::any_io_executor ex) : queue(ex, 2) {}
  Queue queue;
  // Asked for once the owner stops the reader; the wake ends a reader's wait for input.
  std::stop_source stop;
  const util::StopWake stop_wake{stop.get_token()};
  // A stop and the start of a send exclude each other, so that no send begins between the
  // stop's cancelling of the waiting send and its closing of the queue.
  std::mutex stop_mutex;
  bool stopped = false;
};

namespace {

// Hands one item to the async side, waiting while the queue is full. False once the receiving
// side is gone or the owner stops the reader. The wait completes on the reader's own context, so
// a stop ends it without a runtime thread to spare.
bool put(SenderInput::Shared& shared, asio::io_context& reader, Item item) {
  bool delivered = false;
  {
    std::lock_guard lock(shared.stop_mutex);
    if (shared.stopped) return false;
    shared.queue.async_send(
        std::error_code{}, std::move(item),
        asio::bind_executor(reader, [&delivered](std::error_code ec) { delivered = !ec; }));
  }
  reader.restart();
  reader.run();
  return delivered;
}

// How often a reader waiting for input looks at its stop where the system gives no descriptor
// that wakes it for the stop.
constexpr int kStopCheckMs = 100;

// Waits until `fd` has something to read (or fails, or hangs up) or the owner stops the reader;
// false for a stop, which goes before input that is waiting too.
bool wait_readable(int fd, const SenderInput::Shared& shared) {
  for (;;) {
    int n = shared.stop_wake.wait(fd, POLLIN, kStopCheckMs);
    if (shared.stop.stop_requested()) return false;
    if (n < 0 && errno == EINTR) continue;
    if (n != 0) return true;  // ready, or a failed wait whose read reports what is wrong
  }
}

Item item_of(InputLine line) {
  if (line.error) return Item{Item::Kind::Error, {}, line.error};
  return Item{Item::Kind::Line, std::move(line.text), {}};
}

void reader_loop(std::shared_ptr<SenderInput::Shared> shared, int fd, size_t max_line) {
  pthread_setname_np(pthread_self(), "kavri-sender-in");
  asio::io_context reader(1);
  auto put = [&](Item item) { return sender_input::put(*shared, reader, std::move(item)); };
  LineSplitter splitter(max_line);
  std::vector<InputLine> lines;
  char buf[4096];
  for (;;) {
    if (!wait_readable(fd, *shared)) return;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (!put(Item{Item::Kind::Error, {}, std::error_code(errno, std::generic_category())})) {
        return;
      }
      continue;
    }
    if (n == 0) {
      if (auto last = splitter.finish(); last && !put(item_of(std::move(*last)))) return;
      put(Item{Item::Kind::End, {}, {}});
      return;
    }
    lines.clear();
    splitter.feed(std::string_view(buf, size_t(n)), lines);
    for (InputLine& line : lines) {
      if (!put(item_of(std::move(line)))) return;
    }
  }
}

}  // namespace

util::Result<std::shared_ptr<SenderInput>> SenderInput::start(int fd, size_t max_line_bytes) {
  auto shared = std::make_shared<Shared>(rt::Runtime::get().executor());
  std::thread reader;
  try {
    reader = std::thread(reader_loop, shared, fd, max_line_bytes);
  } catch (const std::system_error& e) {
    return util::fail(util::Error::from_os(e.code()));
  }
  return std::shared_ptr<SenderInput>(new SenderInput(std::move(shared), std::move(reader)));
}

SenderInput::~SenderInput() {
  // Wakes the reader whether it waits for input or for room in the queue, then waits for it.
  shared_->stop.request_stop();
  {
    std::lock_guard lock(shared_->stop_mutex);
    shared_->stopped = true;
    // Closing alone leaves a waiting send waiting.
    shared_->queue.cancel();
    shared_->queue.close();
  }
  if (reader_.joinable()) reader_.join();
}

asio::awaitable<util::Result<std::optional<std::string>>> SenderInput::zori_line() {
  if (ended_) co_return std::optional<std::string>{};
  auto [ec, item] = co_await shared_->queue.async_receive(rt::use_tuple);
  if (ec) {
    ended_ = true;
    co_return std::optional<std::string>{};
  }
  switch (item.kind) {
    case Item::Kind::Line:
      co_return std::optional<std::string>(std::move(item.line));
    case Item::Kind::Error:
      co_return util::fail(util::Error::from_os(item.error));
    case Item::Kind::End:
      break;
  }
  ended_ = true;
  co_return std::optional<std::string>{};
}

}  // namespace sender_input

namespace engine {

struct CancelFlag::State {
  explicit State(asio::any_io_executor ex) : wake(ex, 1) {}
  std::atomic<bool> value{false};
  // asio 1.22 cannot instantiate a channel of void(error_code) alone, hence the dummy value.
  asio::experimental::concurrent_channel<void(std::error_code, bool)> wake;
};

std::pair<CancelFlag::Writer, CancelFlag::Reader> CancelFlag::make() {
  auto state = std::make_shared<State>(rt::Runtime::get().executor());
  return {Writer(state), Reader(state)};
}

CancelFlag::Writer::~Writer() {
  // The writer going away wakes the readers; they find the flag unset and stop looking.
  if (state_) state_->wake.close();
}

void CancelFlag::Writer::set() {
  if (!state_) return;
  state_->value.store(true);
  state_->wake.try_send(std::error_code{}, true);
}

bool CancelFlag::Reader::is_set() const {
  return state_->value.load();
}

asio::awaitable<void> CancelFlag::Reader::wait() const {
  auto state = state_;
  for (;;) {
    if (state->value.load()) co_return;
    auto [ec, unused] = co_await state->wake.async_receive(rt::use_tuple);
    (void)unused;
    if (state->value.load()) co_return;
    if (ec == asio::experimental::error::channel_closed) {
      // The writer left without cancelling: wait until this task itself is cancelled.
      asio::steady_timer forever(co_await asio::this_coro::executor,
                                 asio::steady_timer::time_point::max());
      co_await forever.async_wait(rt::use_tuple);
      co_return;
    }
    if (ec) co_return;
  }
}

asio::awaitable<void> read_sender_cancel_commands(std::shared_ptr<sender_input::SenderInput> input,
                                                  CancelFlag::Writer flag) {
  for (;;) {
    auto line = co_await input->zori_line();
    if (!line || !*line) co_return;
    if (util::trim(**line) == "CANCEL") {
      flag.set();
      co_return;
    }
  }
}

}  // namespace engine
