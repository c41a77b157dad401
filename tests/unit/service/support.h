// Helpers of the service tests: a clock whose waits take no time, collected keep-alive output, and
// clients pointed at a fake.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/output.h"
#include "fakes/fake_rendezvous.h"
#include "service/client.h"
#include "service/keepalive_output.h"
#include "util/runtime.h"

namespace service_test {

using namespace std::chrono_literals;

// An identity edit token of the service's form.
inline const std::string kToken = "0123456789abcdef0123456789ABCDEF0123456789abcdef";

// One scripted answer of the fake service.
inline fakes::Scripted reply(int status, std::string body,
                             std::vector<std::pair<std::string, std::string>> headers = {}) {
  return {fakes::Scripted::Action::Reply, "", "", status, std::move(headers), std::move(body), 1};
}

// Waits return at once and move the time on; from the `park_at`-th wait on, a wait blocks until
// the task is aborted.
class FakeClock : public service::Clock {
 public:
  explicit FakeClock(std::optional<size_t> park_at = std::nullopt) : park_at_(park_at) {}

  TimePoint now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  asio::awaitable<void> sleep(std::chrono::milliseconds duration) override {
    bool park = false;
    // Zero waits (retries the test made instant) are not counted.
    if (duration.count() != 0) {
      std::lock_guard lock(mutex_);
      sleeps_.push_back(duration);
      now_ += duration;
      park = park_at_ && sleeps_.size() >= *park_at_;
      parked_ = park;
    }
    auto ex = co_await asio::this_coro::executor;
    if (park) {
      cv_.notify_all();
      asio::steady_timer forever(ex, std::chrono::hours(24));
      co_await forever.async_wait(asio::use_awaitable);
      co_return;
    }
    co_await asio::post(ex, asio::use_awaitable);
  }

  std::vector<std::chrono::milliseconds> sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }

  bool wait_parked(std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [this] { return parked_; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  TimePoint now_{};
  std::vector<std::chrono::milliseconds> sleeps_;
  std::optional<size_t> park_at_;
  bool parked_ = false;
};

// Keep-alive output as "log: …", "status: …" and "raw: …" entries in order.
class Captured {
 public:
  service::KeepAliveOutput output() {
    return {[this](std::string_view l) { add("log: " + std::string(l)); },
            [this](std::string l) { add("status: " + l); },
            [this](std::string_view l) { add("raw: " + std::string(l)); }};
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  void add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Log lines written with engine::log_line while it lives.
class LogTap {
 public:
  LogTap() : sub_(engine::log_event_sender().subscribe()) {}
  std::vector<std::string> lines() {
    while (auto e = sub_.try_recv()) lines_.push_back(e->line);
    return lines_;
  }

 private:
  engine::LogEventChannel::Subscription sub_;
  std::vector<std::string> lines_;
};

inline service::ServiceClientOptions fast_options(std::shared_ptr<service::Clock> clock = nullptr) {
  service::ServiceClientOptions o;
  o.retry_waits = {0ms, 0ms};
  o.http.connect_timeout = 1000ms;
  o.http.request_timeout = 2000ms;
  o.clock = clock ? std::move(clock) : std::make_shared<FakeClock>();
  return o;
}

inline service::ServiceClient fixed_client(const std::string& base,
                                           service::ServiceClientOptions options = fast_options()) {
  return *service::ServiceClient::with_route(service::FixedRoute{base}, std::move(options));
}

template <typename T>
T run(asio::awaitable<T> task) {
  return rt::block_on(std::move(task));
}

inline const std::string kTicket = "kn1.ticket-text";

}  // namespace service_test
