#include "engine/receive/approval_inputs.h"

#include <algorithm>
#include <deque>

#include "util/runtime.h"

namespace engine {

WakeSignal::WakeSignal() : channel_(rt::Runtime::get().io().get_executor(), 1) {}

void WakeSignal::notify() {
  // A full channel already holds a pending wake-up.
  channel_.try_send(std::error_code(), true);
}

asio::awaitable<bool> WakeSignal::wait() {
  auto [error, value] = co_await channel_.async_receive(rt::use_tuple);
  (void)value;
  if (error) co_return false;
  auto state = co_await asio::this_coro::cancellation_state;
  co_return state.cancelled() == asio::cancellation_type::none;
}

struct ApprovalChannel::Subscription::Waiter {
  WakeSignal wake;
};

struct ApprovalChannel::State {
  explicit State(size_t cap) : capacity(cap) {}
  std::mutex mutex;
  std::deque<AndroidTransferCommand> values;
  size_t capacity;
  uint64_t next_seq = 0;
  bool closed = false;
  std::vector<std::weak_ptr<Subscription::Waiter>> waiters;

  void wake_all() {
    std::vector<std::shared_ptr<Subscription::Waiter>> live;
    {
      std::lock_guard lock(mutex);
      std::erase_if(waiters, [](const auto& w) { return w.expired(); });
      for (auto& w : waiters) {
        if (auto s = w.lock()) live.push_back(std::move(s));
      }
    }
    for (auto& s : live) s->wake.notify();
  }
};

ApprovalChannel::ApprovalChannel(size_t capacity)
    : state_(std::make_shared<State>(std::max<size_t>(capacity, 1))) {}

ApprovalChannel::~ApprovalChannel() {
  close();
}

std::unique_ptr<ApprovalChannel::Subscription> ApprovalChannel::subscribe() {
  auto waiter = std::make_shared<Subscription::Waiter>();
  std::lock_guard lock(state_->mutex);
  state_->waiters.push_back(waiter);
  return std::unique_ptr<Subscription>(new Subscription(state_, waiter, state_->next_seq));
}

bool ApprovalChannel::send(const AndroidTransferCommand& command) {
  {
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->waiters, [](const auto& w) { return w.expired(); });
    if (state_->closed || state_->waiters.empty()) return false;
    state_->values.push_back(command);
    if (state_->values.size() > state_->capacity) state_->values.pop_front();
    ++state_->next_seq;
  }
  state_->wake_all();
  return true;
}

void ApprovalChannel::close() {
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
  }
  state_->wake_all();
}

ApprovalChannel::Subscription::Subscription(std::shared_ptr<State> state,
                                            std::shared_ptr<Waiter> waiter, uint64_t next)
    : state_(std::move(state)), waiter_(std::move(waiter)), next_(next) {}

ApprovalChannel::Subscription::~Subscription() = default;

ApprovalChannel::Subscription::Subscription(Subscription&& other) noexcept
    : state_(std::move(other.state_)), waiter_(std::move(other.waiter_)), next_(other.next_) {}

ApprovalChannel::Subscription::Receive ApprovalChannel::Subscription::try_recv() {
  std::lock_guard lock(state_->mutex);
  Receive r;
  uint64_t oldest = state_->next_seq - state_->values.size();
  if (next_ < oldest) {
    next_ = oldest;
    r.lagged = true;
  }
  if (next_ < state_->next_seq) {
    r.command = state_->values[next_++ - oldest];
  } else {
    r.closed = state_->closed;
  }
  return r;
}

bool ApprovalChannel::Subscription::ready() {
  std::lock_guard lock(state_->mutex);
  return next_ < state_->next_seq || state_->closed;
}

asio::awaitable<void> ApprovalChannel::Subscription::wait_ready() {
  while (!ready()) {
    const bool woken = co_await waiter_->wake.wait();
    if (!woken) co_return;
  }
}

std::optional<std::filesystem::path> changed_receive_directory(
    const SharedReceiveDirectory* shared, const std::filesystem::path& current) {
  if (!shared) return std::nullopt;
  std::filesystem::path now = shared->get();
  if (now.empty()) return std::nullopt;
  // path::compare works component by component, so "a//b" and "a/b" are the same folder.
  if (now.compare(current) == 0) return std::nullopt;
  return now;
}

}  // namespace engine
