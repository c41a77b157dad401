// A bounded broadcast channel: every subscriber sees each value sent after it subscribed; one that
// falls more than `capacity` values behind misses the oldest. Sending never blocks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace util {

template <typename T>
class Broadcast {
 public:
  explicit Broadcast(size_t capacity) : state_(std::make_shared<State>(capacity)) {}

  class Subscription {
   public:
    // The next value, or none when nothing new has arrived.
    std::optional<T> try_recv() {
      std::lock_guard lock(state_->mutex);
      return take_locked();
    }
    ~Subscription() {
      if (state_) {
        std::lock_guard lock(state_->mutex);
        --state_->receivers;
      }
    }
    Subscription(Subscription&& other) noexcept
        : state_(std::move(other.state_)), next_(other.next_) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

   private:
    friend class Broadcast;
    Subscription(std::shared_ptr<typename Broadcast::State> state, uint64_t next)
        : state_(std::move(state)), next_(next) {}
    std::optional<T> take_locked() {
      uint64_t oldest = state_->next_seq - state_->values.size();
      if (next_ < oldest) next_ = oldest;
      if (next_ >= state_->next_seq) return std::nullopt;
      return state_->values[next_++ - oldest];
    }
    std::shared_ptr<typename Broadcast::State> state_;
    uint64_t next_;
  };

  Subscription subscribe() {
    std::lock_guard lock(state_->mutex);
    ++state_->receivers;
    return Subscription(state_, state_->next_seq);
  }

  // Whether anyone is subscribed now, so that a sender can skip building a value nobody takes.
  bool has_subscribers() const {
    std::lock_guard lock(state_->mutex);
    return state_->receivers != 0;
  }

  // Returns false (and drops the value) when nobody is subscribed.
  bool send(T value) {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->receivers == 0) return false;
      state_->values.push_back(std::move(value));
      if (state_->values.size() > state_->capacity) state_->values.pop_front();
      ++state_->next_seq;
    }
    state_->cv.notify_all();
    return true;
  }

 private:
  struct State {
    explicit State(size_t cap) : capacity(cap) {}
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<T> values;
    size_t capacity;
    uint64_t next_seq = 0;
    size_t receivers = 0;
  };
  std::shared_ptr<State> state_;
};

}  // namespace util
