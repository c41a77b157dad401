// A watchable value: one writer sets it, any number of watchers on any executor wait for the next
// change. Watchers see the latest value, not every intermediate one.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "util/asio.h"

namespace p2p {

template <typename T>
class Watchable {
  // Each watcher waits on its own one-slot channel; a change is a token in that slot. (Asio 1.22
  // cannot instantiate a channel whose signature carries only an error code.)
  using Notify = asio::experimental::concurrent_channel<void(asio::error_code, int)>;

  struct State {
    std::mutex mutex;
    T value;
    uint64_t version = 0;
    bool closed = false;
    std::vector<std::weak_ptr<Notify>> watchers;
  };

 public:
  class Watcher {
   public:
    // The current value.
    T get() const {
      std::lock_guard lock(state_->mutex);
      return state_->value;
    }
    // Waits for a value newer than the last one this watcher returned; none once the source has
    // closed and nothing newer is left. Cancellation leaves the watcher usable.
    asio::awaitable<std::optional<T>> next() {
      for (;;) {
        {
          std::lock_guard lock(state_->mutex);
          if (state_->version != seen_) {
            seen_ = state_->version;
            co_return state_->value;
          }
          if (state_->closed) co_return std::nullopt;
        }
        auto [ec, unused] =
            co_await notify_->async_receive(asio::experimental::as_tuple(asio::use_awaitable));
        if (ec == asio::error::operation_aborted) {
          auto cs = co_await asio::this_coro::cancellation_state;
          if (cs.cancelled() != asio::cancellation_type::none) co_return std::nullopt;
        }
      }
    }
    // Whether the source has closed.
    bool closed() const {
      std::lock_guard lock(state_->mutex);
      return state_->closed;
    }

   private:
    friend class Watchable;
    Watcher(std::shared_ptr<State> state, std::shared_ptr<Notify> notify, uint64_t seen)
        : state_(std::move(state)), notify_(std::move(notify)), seen_(seen) {}
    std::shared_ptr<State> state_;
    std::shared_ptr<Notify> notify_;
    uint64_t seen_;
  };

  explicit Watchable(T initial = T{}) : state_(std::make_shared<State>()) {
    state_->value = std::move(initial);
  }

  T get() const {
    std::lock_guard lock(state_->mutex);
    return state_->value;
  }

  // A watcher that counts the current value as seen, so only later changes wake it.
  Watcher watch(asio::any_io_executor executor) const {
    auto notify = std::make_shared<Notify>(executor, 1);
    std::lock_guard lock(state_->mutex);
    std::erase_if(state_->watchers, [](const auto& w) { return w.expired(); });
    state_->watchers.push_back(notify);
    if (state_->closed) notify->close();
    return Watcher(state_, std::move(notify), state_->version);
  }

  void set(T value) {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return;
    state_->value = std::move(value);
    ++state_->version;
    wake_locked();
  }

  // Changes the value in place; `f` returns whether anything changed.
  template <typename F>
  void modify(F&& f) {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return;
    if (!f(state_->value)) return;
    ++state_->version;
    wake_locked();
  }

  // Ends every watcher's stream once it has taken the last value.
  void close() {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return;
    state_->closed = true;
    for (auto& w : state_->watchers) {
      if (auto n = w.lock()) n->try_send(asio::error_code{}, 0);
    }
  }

 private:
  void wake_locked() {
    for (auto& w : state_->watchers) {
      if (auto n = w.lock()) n->try_send(asio::error_code{}, 0);
    }
  }
  std::shared_ptr<State> state_;
};

}  // namespace p2p
