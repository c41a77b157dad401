#include "ui/app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "util/thread_name.h"

namespace ui::single_instance {

namespace {

constexpr std::string_view kActivationMessage = "activate\n";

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

// Sends the activation message; any failure is the caller's signal to try again.
bool send_activation(const std::filesystem::path& socket_path) {
  auto address = socket_address(socket_path);
  if (!address) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    ::close(fd);
    return false;
  }
  // Connected: the running instance counts the connection, so the write's outcome is not
  // looked at and no further attempt is made.
  std::string_view rest = kActivationMessage;
  while (!rest.empty()) {
    ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    rest.remove_prefix(size_t(n));
  }
  ::close(fd);
  return true;
}

void forward_to_running_instance() {
  std::filesystem::path socket_path = activation_socket_path();
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (send_activation(socket_path)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void listen_for_activations(int listener, std::shared_ptr<std::atomic<bool>> stop,
                            EventQueueHandle queue) {
  util::set_current_thread_name("kavri-zori-instance-activation");
  while (!stop->load()) {
    int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) {
      ::close(connection);
      push_event(queue, UiEvent::Activate{});
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
                             std::shared_ptr<std::atomic<bool>> stop, std::thread listener)
    : socket_path_(std::move(socket_path)),
      stop_(std::move(stop)),
      listener_(std::move(listener)) {}

PlatformGuard::~PlatformGuard() {
  if (!stop_) return;
  stop_->store(true);
  if (listener_.joinable()) listener_.join();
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

  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    forward_to_running_instance();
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

  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;
  try {
    thread = std::thread(listen_for_activations, listener, stop, std::move(queue));
  } catch (const std::system_error& e) {
    ::close(listener);
    std::filesystem::remove(socket_path, ec);
    ::close(lock_fd);
    return util::fail(util::Error::from_os(e.code()));
  }
  return StartOutcome(
      SingleInstance(lock_fd, unix::PlatformGuard(socket_path, stop, std::move(thread))));
}

}  // namespace ui::single_instance
