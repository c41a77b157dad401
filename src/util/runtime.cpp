#include "util/runtime.h"

#include <sched.h>

namespace rt {

unsigned usable_cpus() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
#endif
  return std::thread::hardware_concurrency();
}

namespace {

thread_local const TaskLocals* current_locals_tls = nullptr;

std::atomic<bool> runtime_ending{false};

const TaskLocals& empty_locals() {
  static const TaskLocals empty;
  return empty;
}

}  // namespace

const TaskLocals& current_locals() {
  return current_locals_tls ? *current_locals_tls : empty_locals();
}

LocalsScope::LocalsScope(const TaskLocals& locals)
    : previous_(std::exchange(current_locals_tls, &locals)) {}

LocalsScope::~LocalsScope() {
  current_locals_tls = previous_;
}

Runtime::Runtime() {
  io_.emplace();
  work_.emplace(asio::make_work_guard(*io_));
  pool_.emplace(std::max(8u, 2 * std::thread::hardware_concurrency()));
}

Runtime& Runtime::get() {
  static Runtime* runtime = new Runtime();
  return *runtime;
}

void Runtime::start(unsigned threads) {
  if (started_.exchange(true)) return;
  // One CPU is left to the endpoint's own thread, which carries every packet; workers beyond the
  // usable CPUs only pass the tasks' handlers from thread to thread. On two CPUs a
  // second worker mostly took over the handlers the first one posted, a wake-up and a sleep each:
  // a tenth of a sender's CPU on small files.
  if (threads == 0) threads = std::max(2u, usable_cpus()) - 1;
  for (unsigned i = 0; i < threads; ++i) {
    threads_.emplace_back([this] { io_->run(); });
  }
}

void Runtime::stop() {
  io_->stop();
  for (auto& t : threads_) {
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  }
}

void Runtime::shut_down() {
  {
    std::unique_lock lock(joined_mutex_);
    joined_returned_.wait(lock, [this] { return joined_running_ == 0; });
  }
  started_.store(true);
  work_.reset();
  stop();
  threads_.clear();
  // Without stop(): the queued joins of the threads above must run.
  pool_->join();
  runtime_ending.store(true);
  io_.reset();
  pool_.reset();
}

Executor scoped_executor(TaskLocals locals) {
  // Each task runs on a strand of its own. The branches of a `a || b` race and an abort() signal
  // then never run at the same time on two worker threads: asio's cancellation slots are not
  // thread-safe, and a losing branch cancelled from one thread while it completes on another was
  // a use-after-free.
  return ScopedExecutor<asio::strand<asio::io_context::executor_type>>(
      asio::make_strand(Runtime::get().io().get_executor()), std::move(locals));
}

void TaskHandle::abort() {
  // Handles held by tasks that the ending runtime destroys unrun have nothing left to cancel,
  // and their io_context is going away.
  if (!state_ || state_->finished.load() || runtime_ending.load()) return;
  auto state = state_;
  asio::post(state->executor, [state] {
    if (!state->finished.load()) state->signal.emit(asio::cancellation_type::terminal);
  });
}

TaskHandle spawn_with(TaskLocals locals, asio::awaitable<void> task) {
  auto state = std::make_shared<TaskHandle::State>();
  state->executor = scoped_executor(std::move(locals));
  asio::co_spawn(state->executor, std::move(task),
                 asio::bind_cancellation_slot(state->signal.slot(), [state](std::exception_ptr) {
                   state->finished.store(true);
                 }));
  return TaskHandle(state);
}

TaskHandle spawn_scoped(asio::awaitable<void> task) {
  const TaskLocals& now = current_locals();
  TaskLocals carried;
  carried.desktop_request_id = now.desktop_request_id;
  carried.android_request_id = now.android_request_id.value_or(0);
  carried.android_transfer_id = now.android_transfer_id;
  return spawn_with(carried, std::move(task));
}

void start_pool_joined_thread(std::function<void()> body) {
  auto& runtime = Runtime::get();
  // The thread's own handle; the thread reads it only once start() has stored it.
  auto handle = std::make_shared<std::thread>();
  std::promise<void> stored;
  auto run = [&runtime, body = std::move(body), handle, stored = stored.get_future()]() mutable {
    body();
    body = nullptr;
    stored.wait();
    // A thread cannot join itself: the pool joins it as soon as it has returned from here.
    asio::post(runtime.blocking_pool(), [handle] { handle->join(); });
    std::lock_guard lock(runtime.joined_mutex_);
    if (--runtime.joined_running_ == 0) runtime.joined_returned_.notify_all();
  };
  {
    std::lock_guard lock(runtime.joined_mutex_);
    ++runtime.joined_running_;
  }
  try {
    *handle = std::thread(std::move(run));
  } catch (...) {
    std::lock_guard lock(runtime.joined_mutex_);
    --runtime.joined_running_;
    throw;
  }
  stored.set_value();
}

asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(use_tuple);
}

}  // namespace rt
