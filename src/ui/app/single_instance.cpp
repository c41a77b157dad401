#include "ui/app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "util/stop_wake.h"
#include "util/thread_group.h"

namespace ui::single_instance {

namespace {

constexpr std::string_view kActivationMessage = "activate\n";
constexpr std::string_view kTakenAnswer = "ok\n";
// How long a start waits for a quitting instance to let go of its lock: its shutdown gives its
// children two seconds, then saves and ends.
constexpr auto kQuitWait = std::chrono::seconds(10);
// How often the listener looks at its stop where the system gives no descriptor that wakes it.
constexpr int kStopCheckMs = 100;

util::Error os_error(int err, const char* phrase) {
  return util::Error::from_errno(err).context(phrase);
}

util::Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path)
    return util::fail(util::Error::from_errno(ENAMETOOLONG));
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

enum class Answer {
  Taken,       // the running instance shows its window
  Refused,     // the running instance is quitting
  NoListener,  // nothing listens yet or any more
};

// Bounds the wait for the running instance's answer, which its listener gives within one pass.
constexpr int kAnswerWaitMs = 2000;

// Sends the activation message and reads the answer: "ok" once the running instance has taken
// it; an instance that is quitting closes the connection without a word.
Answer send_activation(const std::filesystem::path& socket_path) {
  auto address = socket_address(socket_path);
  if (!address) return Answer::NoListener;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Answer::NoListener;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    ::close(fd);
    return Answer::NoListener;
  }
  std::string_view rest = kActivationMessage;
  while (!rest.empty()) {
    ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    rest.remove_prefix(size_t(n));
  }
  std::string answer;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  while (answer.size() < kTakenAnswer.size()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd readable{fd, POLLIN, 0};
    int ready = ::poll(&readable, 1, int(std::max<int64_t>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[8];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, size_t(n));
  }
  ::close(fd);
  return answer.starts_with(kTakenAnswer) ? Answer::Taken : Answer::Refused;
}

// Polls for the lock until `deadline`. True when it was taken.
bool wait_for_lock(int lock_fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// With the lock held elsewhere: hands the start to the running instance, or, while that instance
// is quitting, waits for its lock. True when the lock was taken here after all.
bool forward_or_take_over(int lock_fd) {
  using Clock = std::chrono::steady_clock;
  std::filesystem::path socket_path = activation_socket_path();
  // Without a listener: about one second, as an instance that is just starting binds its socket
  // within that.
  const auto deadline = Clock::now() + std::chrono::seconds(1);
  for (;;) {
    switch (send_activation(socket_path)) {
      case Answer::Taken:
        return false;
      case Answer::Refused:
        // A quitting instance, or an older build that takes an activation without answering and
        // has raised its window already: one activation is all it gets, and a start that knocked
        // again would raise that window once per knock.
        return wait_for_lock(lock_fd, Clock::now() + kQuitWait);
      case Answer::NoListener:
        break;
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) return true;
  }
}

// The activation is taken, and answered, only while the gate is open; what the later start wrote
// is read first, since closing over unread bytes would reset the connection before the answer.
void answer_activation(int connection, ActivationGate& gate, const EventQueueHandle& queue) {
  char buffer[64];
  while (::recv(connection, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
  }
  if (gate.admit(queue))
    (void)::send(connection, kTakenAnswer.data(), kTakenAnswer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::close(connection);
}

void listen_for_activations(int listener, const std::stop_token& stop,
                            const EventQueueHandle& queue, ActivationGate& gate) {
  // The listener sleeps until a start knocks or the instance ends.
  const util::StopWake stop_wake(stop);
  while (!stop.stop_requested()) {
    int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) {
      answer_activation(connection, gate, queue);
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A wait that cannot be made must not turn the loop into a spin.
      if (stop_wake.wait(listener, POLLIN, kStopCheckMs) < 0 && errno != EINTR)
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckMs));
      continue;
    }
    if (errno == EINTR) continue;
    break;
  }
  ::close(listener);
}

}  // namespace

namespace unix {

PlatformGuard::PlatformGuard(std::filesystem::path socket_path,
                             std::unique_ptr<util::ThreadGroup> listener)
    : socket_path_(std::move(socket_path)), listener_(std::move(listener)) {}

PlatformGuard::~PlatformGuard() {
  if (!listener_) return;
  // The listener wakes for the stop at once.
  listener_->stop_and_join();
  std::error_code ignored;
  std::filesystem::remove(socket_path_, ignored);
}

}  // namespace unix

SingleInstance::SingleInstance(int lock_fd, unix::PlatformGuard guard)
    : lock_fd_(lock_fd), guard_(std::make_unique<unix::PlatformGuard>(std::move(guard))) {}

SingleInstance::SingleInstance(SingleInstance&& other) noexcept
    : lock_fd_(std::exchange(other.lock_fd_, -1)), guard_(std::move(other.guard_)) {}

SingleInstance::~SingleInstance() {
  guard_.reset();
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

std::filesystem::path activation_socket_path() {
  std::string name = "kavri-zori-" + std::to_string(::getuid()) + ".sock";
  // The shared temporary folder lets any other user create this name first and so keep the
  // instance from starting; the per-user runtime folder cannot be written by others.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    std::filesystem::path folder(runtime);
    if (folder.is_absolute()) return folder / name;
  }
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  return (ec ? std::filesystem::path("/tmp") : temp) / name;
}

util::Result<StartOutcome> try_start(const std::filesystem::path& data_dir, EventQueueHandle queue,
                                     ActivationGateHandle gate,
                                     const std::vector<std::filesystem::path>& /*paths*/) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) {
    return util::fail(
        util::Error::from_os(ec).context("create application data directory for instance lock"));
  }
  std::filesystem::path lock_path = data_dir / "desktop-instance.lock";
  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lock_fd < 0) return util::fail(os_error(errno, "open single-instance lock file"));

  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0 && !forward_or_take_over(lock_fd)) {
    ::close(lock_fd);
    return StartOutcome(Forwarded{});
  }

  std::filesystem::path socket_path = activation_socket_path();
  // A socket file left behind by a crashed instance would make the bind fail.
  std::filesystem::remove(socket_path, ec);

  auto fail_with = [&](int err, const char* phrase, int listener) {
    if (listener >= 0) ::close(listener);
    ::close(lock_fd);
    return util::fail(os_error(err, phrase));
  };
  constexpr const char* kCreate = "create single-instance activation socket";
  auto address = socket_address(socket_path);
  if (!address) {
    ::close(lock_fd);
    return util::fail(std::move(address.error()).context(kCreate));
  }
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return fail_with(errno, kCreate, -1);
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::listen(listener, 16) != 0) {
    return fail_with(errno, kCreate, listener);
  }
  if (::chmod(socket_path.c_str(), 0600) != 0) {
    return fail_with(errno, "restrict single-instance activation socket permissions", listener);
  }
  int flags = ::fcntl(listener, F_GETFL);
  if (flags < 0 || ::fcntl(listener, F_SETFL, flags | O_NONBLOCK) != 0) {
    return fail_with(errno, "configure single-instance activation socket", listener);
  }

  auto threads = std::make_unique<util::ThreadGroup>();
  bool started = threads->start(
      "kavri-zori-instance-activation",
      [listener, queue = std::move(queue), gate = std::move(gate)](std::stop_token stop) {
        listen_for_activations(listener, stop, queue, *gate);
      });
  if (!started) {
    ::close(listener);
    std::filesystem::remove(socket_path, ec);
    ::close(lock_fd);
    return util::fail(util::Error::from_errno(EAGAIN));
  }
  return StartOutcome(
      SingleInstance(lock_fd, unix::PlatformGuard(socket_path, std::move(threads))));
}

}  // namespace ui::single_instance
