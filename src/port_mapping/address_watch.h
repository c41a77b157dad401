// The published external address: one writer (the current-mapping holder), any number of
// watchers on any executor. Watchers are woken only when the value really changes, and see its
// end when the writer closes it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "port_mapping/address.h"
#include "util/asio.h"

namespace port_mapping {

class AddressWatch {
  using Notify = asio::experimental::concurrent_channel<void(asio::error_code, bool)>;
  struct State {
    std::mutex mutex;
    std::optional<ExternalAddress> value;
    uint64_t version = 0;
    bool closed = false;
    std::vector<std::weak_ptr<Notify>> watchers;
  };

 public:
  class Watcher {
   public:
    std::optional<ExternalAddress> get() const {
      std::lock_guard lock(state_->mutex);
      return state_->value;
    }
    // Waits for a change newer than the last one seen and returns true; false once the writer has
    // closed the value.
    asio::awaitable<bool> changed();

   private:
    friend class AddressWatch;
    Watcher(std::shared_ptr<State> s, std::shared_ptr<Notify> n, uint64_t seen)
        : state_(std::move(s)), notify_(std::move(n)), seen_(seen) {}
    std::shared_ptr<State> state_;
    std::shared_ptr<Notify> notify_;
    uint64_t seen_;
  };

  AddressWatch() : state_(std::make_shared<State>()) {}

  std::optional<ExternalAddress> get() const {
    std::lock_guard lock(state_->mutex);
    return state_->value;
  }
  Watcher watch(asio::any_io_executor executor) const;
  // Publishes `value`; returns whether it differs from the published one (only then are watchers
  // woken).
  bool set(std::optional<ExternalAddress> value);
  void close();

 private:
  void wake_locked();
  std::shared_ptr<State> state_;
};

}  // namespace port_mapping
