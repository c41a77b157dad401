#include "ui/children/managed_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

#include "core/engine_events.h"

namespace ui {
namespace {

// Writes all of `text`; false when the reader is gone or the write failed. SIGPIPE is blocked
// for this thread during the write; one raised by it is taken back before the old mask returns,
// so it is never delivered.
bool write_all(int fd, std::string_view text) {
  sigset_t pipe_only, old;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
  sigset_t pending;
  sigpending(&pending);
  bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  size_t written = 0;
  int error = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    written += size_t(n);
  }
  // A reader that goes away mid-write raises SIGPIPE even when part of the text went out.
  sigpending(&pending);
  if (!was_pending && sigismember(&pending, SIGPIPE) == 1) {
    timespec zero{0, 0};
    sigtimedwait(&pipe_only, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  // The caller may report why the write failed.
  errno = error;
  return written == text.size();
}

}  // namespace

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), wait_status_(other.wait_status_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    try_exit_code();
    pid_ = std::exchange(other.pid_, -1);
    wait_status_ = other.wait_status_;
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  try_exit_code();
}

std::optional<int> ChildProcess::try_exit_code() {
  return reap(WNOHANG);
}

std::optional<int> ChildProcess::wait() {
  return reap(0);
}

std::optional<int> ChildProcess::reap(int options) {
  if (pid_ <= 0) return std::nullopt;
  if (!wait_status_) {
    int status = 0;
    pid_t r;
    do {
      r = waitpid(pid_, &status, options);
    } while (r < 0 && errno == EINTR);
    if (r != pid_) return std::nullopt;
    wait_status_ = status;
  }
  return WIFEXITED(*wait_status_) ? WEXITSTATUS(*wait_status_) : -1;
}

bool ChildProcess::kill() {
  if (pid_ <= 0) return false;
  // A reaped pid may belong to another process by now.
  if (wait_status_) return true;
  return ::kill(pid_, SIGKILL) == 0 || errno == ESRCH;
}

std::string exit_description(int wait_status) {
  if (WIFSIGNALED(wait_status)) {
    int signal = WTERMSIG(wait_status);
    const char* name = sigabbrev_np(signal);
    return "signal " + std::to_string(signal) + (name ? " (SIG" + std::string(name) + ")" : "");
  }
  return "exit status " + std::to_string(WEXITSTATUS(wait_status));
}

std::string_view process_kind(std::string_view key) {
  return key.substr(0, key.find(':'));
}

bool write_child_input(ManagedProcess& process, std::string_view line) {
  if (!process.stdin || !process.stdin->valid()) return false;
  // A line inside an unfinished plan would break the plan; the caller treats the child as one
  // that cannot be told (a cancel then stops it).
  if (process.plan_in_flight && process.plan_in_flight->load()) {
    errno = EBUSY;
    return false;
  }
  return write_all(process.stdin->get(), line);
}

bool start_plan_write(util::ThreadGroup& writers, ManagedProcess& process, std::string plan,
                      const std::string& key, const EventQueueHandle& events, std::string failure) {
  if (!process.stdin || !process.stdin->valid()) return false;
  // The thread owns a copy of the descriptor: closing the input meanwhile leaves its write whole.
  auto input = std::make_shared<UniqueFd>(::fcntl(process.stdin->get(), F_DUPFD_CLOEXEC, 0));
  if (!input->valid()) return false;
  auto in_flight = std::make_shared<std::atomic<bool>>(true);
  // The write ends when the child has read the plan or has gone (a killed child fails it).
  bool started = writers.start(
      "kavri-plan-" + key.substr(key.find(':') + 1),
      [input, plan = std::move(plan), key, events, in_flight,
       failure = std::move(failure)](std::stop_token) {
        bool written = write_all(input->get(), plan);
        in_flight->store(false);
        input->reset();
        if (!written)
          push_event(events, UiEvent::EngineEvent{
                                 key, {}, engine::events::TransferFailed{.detail = failure}});
      });
  if (!started) return false;
  process.plan_in_flight = std::move(in_flight);
  return true;
}

std::vector<ChildExit> poll_ended_children(ProcessMap& processes) {
  std::vector<ChildExit> ended;
  for (auto& [key, process] : processes) {
    if (auto code = process.child.try_exit_code()) ended.push_back({key, *code});
  }
  return ended;
}

}  // namespace ui
