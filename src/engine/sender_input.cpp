#include "engine/sender_input.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <thread>
#include <variant>

#include "engine/input_lines.h"
#include "util/encoding.h"
#include "util/runtime.h"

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
};

namespace {

// Hands one item to the async side, waiting while the queue is full. False once the receiving
// side is gone.
bool put(Queue& queue, Item item) {
  std::promise<bool> delivered;
  auto done = delivered.get_future();
  queue.async_send(std::error_code{}, std::move(item),
                   [&delivered](std::error_code ec) { delivered.set_value(!ec); });
  return done.get();
}

Item item_of(InputLine line) {
  if (line.error) return Item{Item::Kind::Error, {}, line.error};
  return Item{Item::Kind::Line, std::move(line.text), {}};
}

void reader_loop(std::shared_ptr<SenderInput::Shared> shared, int fd, size_t max_line) {
  pthread_setname_np(pthread_self(), "kavri-sender-in");
  LineSplitter splitter(max_line);
  std::vector<InputLine> lines;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (!put(shared->queue,
               Item{Item::Kind::Error, {}, std::error_code(errno, std::generic_category())})) {
        return;
      }
      continue;
    }
    if (n == 0) {
      if (auto last = splitter.finish(); last && !put(shared->queue, item_of(std::move(*last)))) {
        return;
      }
      put(shared->queue, Item{Item::Kind::End, {}, {}});
      return;
    }
    lines.clear();
    splitter.feed(std::string_view(buf, size_t(n)), lines);
    for (InputLine& line : lines) {
      if (!put(shared->queue, item_of(std::move(line)))) return;
    }
  }
}

}  // namespace

util::Result<std::shared_ptr<SenderInput>> SenderInput::start(int fd, size_t max_line_bytes) {
  auto shared = std::make_shared<Shared>(rt::Runtime::get().executor());
  try {
    std::thread(reader_loop, shared, fd, max_line_bytes).detach();
  } catch (const std::system_error& e) {
    return util::fail(util::Error::from_os(e.code()));
  }
  return std::shared_ptr<SenderInput>(new SenderInput(std::move(shared)));
}

SenderInput::~SenderInput() {
  shared_->queue.close();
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
