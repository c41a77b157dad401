// What a receive waiting for a manual decision listens to: the desktop's approval commands (on the
// process-wide approval channel, or on a queue of one connection's own) or plain decision lines,
// and the receive folder that the desktop may replace while requests wait.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/receive/transfer_command.h"
#include "util/asio.h"
#include "util/async_queue.h"

namespace engine {

// Wakes one waiting consumer. Signals are kept (at most one) until a wait takes them, so a signal
// given before the wait starts is not lost, and abandoning a wait loses nothing but the wake-up.
class WakeSignal {
 public:
  WakeSignal();
  void notify();
  // Waits for a signal; false when the wait was cancelled instead.
  asio::awaitable<bool> wait();

 private:
  asio::experimental::concurrent_channel<void(std::error_code, bool)> channel_;
};

// One connection's own queue of approval commands.
using AndroidCommandQueue = util::AsyncQueue<AndroidTransferCommand>;
// Decision lines ("ACCEPT", "DECLINE", "CANCEL"), one per entry.
using DecisionLineQueue = util::AsyncQueue<std::string>;

// The process-wide approval channel: every subscription sees each command published after it
// subscribed; one that falls more than the capacity behind loses the oldest and is told so.
class ApprovalChannel {
 public:
  static constexpr size_t kCapacity = 128;

  struct State;

  class Subscription {
   public:
    struct Receive {
      std::optional<AndroidTransferCommand> command;
      bool lagged = false;  // commands were lost before this one
      bool closed = false;  // the channel has closed and every command was taken
    };
    ~Subscription();
    Subscription(Subscription&&) noexcept;
    Subscription& operator=(Subscription&&) = delete;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    Receive try_recv();
    bool ready();
    asio::awaitable<void> wait_ready();

   private:
    friend class ApprovalChannel;
    struct Waiter;
    Subscription(std::shared_ptr<State> state, std::shared_ptr<Waiter> waiter, uint64_t next);
    std::shared_ptr<State> state_;
    std::shared_ptr<Waiter> waiter_;
    uint64_t next_ = 0;
  };

  explicit ApprovalChannel(size_t capacity = kCapacity);
  // Closing is what the end of the owning loop means to waiting subscriptions.
  ~ApprovalChannel();
  ApprovalChannel(const ApprovalChannel&) = delete;
  ApprovalChannel& operator=(const ApprovalChannel&) = delete;

  std::unique_ptr<Subscription> subscribe();
  // False (and the command dropped) when nobody is subscribed.
  bool send(const AndroidTransferCommand& command);
  void close();

 private:
  std::shared_ptr<State> state_;
};

// The receive folder that "SET_OUT" replaces, shared by the command and its receives.
class SharedReceiveDirectory {
 public:
  explicit SharedReceiveDirectory(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path get() const {
    std::shared_lock lock(mutex_);
    return path_;
  }
  void set(std::filesystem::path path) {
    std::unique_lock lock(mutex_);
    path_ = std::move(path);
  }

 private:
  mutable std::shared_mutex mutex_;
  std::filesystem::path path_;
};

// The shared folder when it names another folder than `current`, compared component by
// component; none when it is the same or absent.
std::optional<std::filesystem::path> changed_receive_directory(
    const SharedReceiveDirectory* shared, const std::filesystem::path& current);

}  // namespace engine
