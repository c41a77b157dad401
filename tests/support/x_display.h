// A display number for an X server that a test program starts. Xvfb's own choice of a free number
// looks at the sockets it can see, and a server inside another network namespace cannot see the
// abstract ones: two programs could take the same number and the later one would replace the
// earlier one's socket file. Every test program takes its number here instead, through a lock
// file that the kernel releases when the program ends, however it ends.
//
// A server that is killed (a test program's children are, when it ends) leaves its socket file
// behind, and the next server on that number simply replaces it. Such a file therefore does not
// take the number: only a socket that a server still answers on does.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace test_support {

class DisplaySlot {
 public:
  DisplaySlot() {
    for (int number = kFirst; number < kFirst + kCount; ++number) {
      // A server that some other program started holds this number.
      std::string tail = std::to_string(number);
      if (held_by_running_server("/tmp/.X" + tail + "-lock") || answers(socket_path(number)))
        continue;
      std::string lock = "/tmp/kavri-test-display-" + tail + ".lock";
      int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0) continue;
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        number_ = number;
        return;
      }
      ::close(fd);
    }
    throw std::runtime_error("no free X display number for the test's server");
  }
  // The program's server has ended by now; a socket it left is cleared while the number is still
  // this program's.
  ~DisplaySlot() {
    if (fd_ < 0) return;
    if (!answers(socket_path(number_))) {
      std::error_code ignored;
      std::filesystem::remove(socket_path(number_), ignored);
    }
    ::close(fd_);
  }
  DisplaySlot(const DisplaySlot&) = delete;
  DisplaySlot& operator=(const DisplaySlot&) = delete;

  // ":N", the first argument of the server and the value of DISPLAY.
  std::string name() const { return ":" + std::to_string(number_); }

 private:
  static std::string socket_path(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }

  // Whether a server accepts a connection on the socket file at `path`.
  static bool answers(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
  }

  // Whether the lock file at `path` belongs to a server that is still running (or one that is
  // still writing it).
  static bool held_by_running_server(const std::string& path) {
    if (!std::filesystem::exists(path)) return false;
    std::ifstream file(path);
    long pid = 0;
    if (!(file >> pid) || pid <= 0) return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
  }

  static constexpr int kFirst = 100, kCount = 400;
  int fd_ = -1;
  int number_ = -1;
};

}  // namespace test_support
