// A display number for an X server that a test program starts. Xvfb's own choice of a free number
// looks at the sockets it can see, and a server inside another network namespace cannot see the
// abstract ones: two programs could take the same number and the later one would replace the
// earlier one's socket file. Every test program takes its number here instead, through a lock
// file that the kernel releases when the program ends, however it ends.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
      if (std::filesystem::exists("/tmp/.X" + tail + "-lock") ||
          std::filesystem::exists("/tmp/.X11-unix/X" + tail))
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
  ~DisplaySlot() {
    if (fd_ >= 0) ::close(fd_);
  }
  DisplaySlot(const DisplaySlot&) = delete;
  DisplaySlot& operator=(const DisplaySlot&) = delete;

  // ":N", the first argument of the server and the value of DISPLAY.
  std::string name() const { return ":" + std::to_string(number_); }

 private:
  static constexpr int kFirst = 100, kCount = 400;
  int fd_ = -1;
  int number_ = -1;
};

}  // namespace test_support
