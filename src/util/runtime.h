// The process-wide async runtime: an io_context run by worker threads, a blocking pool for file and
// CPU work, task-local request ids that ride with each coroutine, and task handles that can abort.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/asio.h"

namespace rt {

// The ids a task works under. A task's ids are fixed when it is spawned; nested scopes run as child
// tasks with their own copy.
struct TaskLocals {
  std::optional<uint64_t> desktop_request_id;
  std::optional<uint64_t> android_request_id;
  std::optional<int64_t> android_transfer_id;
};

// The ids of the code running on this thread right now (empty outside any task).
const TaskLocals& current_locals();

// The CPUs this process may run on: under taskset or a container's CPU set far fewer than the
// machine has.
unsigned usable_cpus();

// Makes `locals` current on this thread until the scope ends; `locals` must outlive the scope.
// Scopes nest strictly on one thread, so a plain pointer is enough.
class LocalsScope {
 public:
  explicit LocalsScope(const TaskLocals& locals);
  ~LocalsScope();
  LocalsScope(const LocalsScope&) = delete;
  LocalsScope& operator=(const LocalsScope&) = delete;

 private:
  const TaskLocals* previous_;
};

// An executor that makes a task's ids current around every piece of work it runs, so whatever
// thread resumes a coroutine sees that coroutine's ids and no other.
template <typename Inner>
class ScopedExecutor {
 public:
  ScopedExecutor(Inner inner, TaskLocals locals)
      : inner_(std::move(inner)), locals_(std::move(locals)) {}

  template <typename Function>
  void execute(Function&& f) const {
    asio::execution::execute(inner_, [locals = locals_, f = std::forward<Function>(f)]() mutable {
      LocalsScope scope(locals);
      std::move(f)();
    });
  }

  template <typename Property>
  auto query(const Property& p) const -> decltype(asio::query(std::declval<const Inner&>(), p)) {
    return asio::query(inner_, p);
  }

  template <typename Property>
  auto require(const Property& p) const
      -> ScopedExecutor<std::decay_t<decltype(asio::require(std::declval<const Inner&>(), p))>> {
    return {asio::require(inner_, p), locals_};
  }

  template <typename Property>
  auto prefer(const Property& p) const
      -> ScopedExecutor<std::decay_t<decltype(asio::prefer(std::declval<const Inner&>(), p))>> {
    return {asio::prefer(inner_, p), locals_};
  }

  friend bool operator==(const ScopedExecutor& a, const ScopedExecutor& b) noexcept {
    return a.inner_ == b.inner_ && a.locals_.desktop_request_id == b.locals_.desktop_request_id &&
           a.locals_.android_request_id == b.locals_.android_request_id &&
           a.locals_.android_transfer_id == b.locals_.android_transfer_id;
  }
  friend bool operator!=(const ScopedExecutor& a, const ScopedExecutor& b) noexcept {
    return !(a == b);
  }

  const Inner& inner() const { return inner_; }
  const TaskLocals& locals() const { return locals_; }

 private:
  Inner inner_;
  TaskLocals locals_;
};

using Executor = asio::any_io_executor;

// The runtime: created on first use. The engine's roles end the process with it still running
// (detached tasks and blocked pool threads end with the process); the desktop shuts it down.
class Runtime {
 public:
  static Runtime& get();

  asio::io_context& io() { return *io_; }
  asio::thread_pool& blocking_pool() { return *pool_; }
  Executor executor() { return io_->get_executor(); }

  // Runs the io_context on `threads` worker threads (0 = one fewer than the CPUs the process may
  // run on, at least 1). Idempotent.
  void start(unsigned threads = 0);
  // Stops the io_context and joins the worker threads.
  void stop();
  // Ends the runtime for good, for a process about to exit, in this order: waits for the bodies
  // of the pool-joined threads (which may still use the runtime), stops the io_context and joins
  // its workers, lets the blocking pool run out of work and joins its threads, then destroys the
  // tasks and handlers that never ran to their end. Nothing may use the runtime afterwards.
  void shut_down();

 private:
  friend void start_pool_joined_thread(std::function<void()> body);
  Runtime();
  std::optional<asio::io_context> io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::optional<asio::thread_pool> pool_;
  std::vector<std::thread> threads_;
  std::atomic<bool> started_{false};
  // The pool-joined threads whose bodies have not returned yet.
  std::mutex joined_mutex_;
  std::condition_variable joined_returned_;
  size_t joined_running_ = 0;
};

// An executor of the runtime's io_context carrying `locals`, on a strand of its own.
Executor scoped_executor(TaskLocals locals);

// The one owner of a spawned task. Dropping it, or assigning another task to it, aborts the task
// at its next cancellable wait: a task never outlives what started it unless detach() says so.
// abort() cancels it in the same way and keeps the handle.
class [[nodiscard]] TaskHandle {
 public:
  TaskHandle() = default;
  ~TaskHandle() { abort(); }
  TaskHandle(TaskHandle&& other) noexcept = default;
  TaskHandle& operator=(TaskHandle&& other) noexcept {
    if (this != &other) {
      abort();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  TaskHandle(const TaskHandle&) = delete;
  TaskHandle& operator=(const TaskHandle&) = delete;

  void abort();
  // Lets the task run on to its own end; the handle no longer refers to it.
  void detach() { state_.reset(); }
  bool finished() const { return state_ && state_->finished.load(); }

  struct State {
    asio::cancellation_signal signal;
    Executor executor;
    std::atomic<bool> finished{false};
  };
  explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

 private:
  std::shared_ptr<State> state_;
};

// Spawns `task` with the given ids.
TaskHandle spawn_with(TaskLocals locals, asio::awaitable<void> task);

// Spawns a background task that keeps the current task's request ids.
TaskHandle spawn_scoped(asio::awaitable<void> task);

// Runs `task` to its end with `locals` as its ids, and hands back its result.
template <typename T>
asio::awaitable<T> run_with_locals(TaskLocals locals, asio::awaitable<T> task) {
  auto ex = scoped_executor(std::move(locals));
  co_return co_await asio::co_spawn(ex, std::move(task), asio::use_awaitable);
}

// Runs `task` with DESKTOP_REQUEST_ID set to `id` (the other ids kept).
template <typename T>
asio::awaitable<T> with_desktop_request_id(uint64_t id, asio::awaitable<T> task) {
  TaskLocals locals = current_locals();
  locals.desktop_request_id = id;
  co_return co_await run_with_locals(std::move(locals), std::move(task));
}

// Runs `task` with ANDROID_REQUEST_ID set to `id` (the other ids kept).
template <typename T>
asio::awaitable<T> with_android_request_id(uint64_t id, asio::awaitable<T> task) {
  TaskLocals locals = current_locals();
  locals.android_request_id = id;
  co_return co_await run_with_locals(std::move(locals), std::move(task));
}

// Runs a blocking function on the blocking pool under the caller's ids and resumes the caller with
// its result.
template <typename F>
auto run_blocking(F f) -> asio::awaitable<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  TaskLocals locals = current_locals();
  auto& pool = Runtime::get().blocking_pool();
  // The initiations are named locals: GCC 12 destroys a capturing lambda temporary twice when it
  // stands inside a co_await expression.
  if constexpr (std::is_void_v<R>) {
    auto initiation = [&pool, locals](auto handler, F fn) {
      auto work = asio::prefer(asio::get_associated_executor(handler),
                               asio::execution::outstanding_work.tracked);
      asio::post(pool, [handler = std::move(handler), fn = std::move(fn), locals,
                        work = std::move(work)]() mutable {
        {
          LocalsScope scope(locals);
          fn();
        }
        asio::dispatch(work, std::move(handler));
      });
    };
    co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
        std::move(initiation), asio::use_awaitable, std::move(f));
  } else {
    auto initiation = [&pool, locals](auto handler, F fn) {
      auto work = asio::prefer(asio::get_associated_executor(handler),
                               asio::execution::outstanding_work.tracked);
      asio::post(pool, [handler = std::move(handler), fn = std::move(fn), locals,
                        work = std::move(work)]() mutable {
        auto result = [&] {
          LocalsScope scope(locals);
          return fn();
        }();
        asio::dispatch(work, [handler = std::move(handler), result = std::move(result)]() mutable {
          std::move(handler)(std::move(result));
        });
      });
    };
    co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(R)>(
        std::move(initiation), asio::use_awaitable, std::move(f));
  }
}

// Runs `task` on the runtime and blocks the calling (non-runtime) thread until it ends.
template <typename T>
T block_on(asio::awaitable<T> task) {
  auto& runtime = Runtime::get();
  runtime.start();
  std::promise<T> promise;
  auto future = promise.get_future();
  asio::co_spawn(scoped_executor(TaskLocals{}), std::move(task),
                 [&promise](std::exception_ptr e, auto... value) {
                   if (e) {
                     promise.set_exception(e);
                   } else {
                     promise.set_value(std::move(value)...);
                   }
                 });
  return future.get();
}

// Runs `body` on a thread of its own that the blocking pool joins once `body` has returned: for a
// thread that ends by itself and may hold the last reference to what owns it. Runtime::shut_down
// waits for it. Throws std::system_error when no thread can be started; then `body` never runs.
void start_pool_joined_thread(std::function<void()> body);

// Sleeps for `duration` (cancellable).
asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration);

}  // namespace rt
