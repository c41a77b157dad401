// An unbounded queue from any thread to one async consumer: pushing never waits, popping waits for
// a value or the close, and a cancelled pop loses nothing.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "util/asio.h"

namespace util {

template <typename T>
class AsyncQueue {
 public:
  explicit AsyncQueue(asio::any_io_executor ex) : wake_(ex, 1) {}

  // False when the queue is closed (the value is dropped).
  bool push(T value) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return false;
      values_.push_back(std::move(value));
    }
    wake_.try_send(std::error_code{}, true);
    return true;
  }

  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    wake_.try_send(std::error_code{}, true);
  }

  // A value that is already there; none when the queue is empty (closed or not).
  std::optional<T> try_pop() {
    std::lock_guard lock(mutex_);
    if (values_.empty()) return std::nullopt;
    T v = std::move(values_.front());
    values_.pop_front();
    return v;
  }

  bool closed_and_empty() {
    std::lock_guard lock(mutex_);
    return closed_ && values_.empty();
  }

  // A value is queued or nothing more will come.
  bool ready() {
    std::lock_guard lock(mutex_);
    return !values_.empty() || closed_;
  }

  // Returns once ready() holds, or when the wait is cancelled. Takes nothing, so a consumer can
  // race it against other events and then take with try_pop without ever losing a value.
  asio::awaitable<void> wait_ready() {
    while (!ready()) {
      auto [ec, unused] = co_await wake_.async_receive(rt::use_tuple);
      (void)unused;
      auto cs = co_await asio::this_coro::cancellation_state;
      const bool cancelled = cs.cancelled() != asio::cancellation_type::none;
      if (ec == asio::error::operation_aborted || cancelled) co_return;
    }
  }

  // The next value; none once the queue is closed and drained.
  asio::awaitable<std::optional<T>> pop() {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (!values_.empty()) {
          T v = std::move(values_.front());
          values_.pop_front();
          co_return v;
        }
        if (closed_) co_return std::nullopt;
      }
      auto [ec, unused] = co_await wake_.async_receive(rt::use_tuple);
      (void)unused;
      if (ec == asio::error::operation_aborted) {
        auto cs = co_await asio::this_coro::cancellation_state;
        if (cs.cancelled() != asio::cancellation_type::none) co_return std::nullopt;
      }
    }
  }

 private:
  std::mutex mutex_;
  std::deque<T> values_;
  bool closed_ = false;
  // A token per change; asio 1.22 cannot instantiate a channel of void(error_code) alone.
  asio::experimental::concurrent_channel<void(std::error_code, bool)> wake_;
};

}  // namespace util
