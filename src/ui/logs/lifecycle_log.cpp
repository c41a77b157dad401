/*
 * Writes lifecycle lines to a path that is published once and then read without a lock.
 * `ui_lifecycle_log` passes its message to `append_lifecycle_line`, which gathers the pieces on
 * the stack and hands them to one `writev`. Until the path is set, the null from `get` makes that
 * call return at once.
 */
#include "ui/logs/lifecycle_log.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "ui/values/clock_ids.h"

namespace ui {

bool SetOncePath::set(const std::filesystem::path& path) {
  const std::string& text = path.native();
  // The terminating zero needs a byte too, so 4095 bytes is the longest path accepted. A longer
  // one is refused before the state changes, leaving a later call free to set it.
  if (text.size() >= sizeof value_) return false;
  int expected = kUnset;
  if (!state_.compare_exchange_strong(expected, kWriting, std::memory_order_acq_rel)) return false;
  std::memcpy(value_, text.c_str(), text.size() + 1);
  // The release store comes after the copy, so a reader that sees `kSet` also sees the whole path.
  state_.store(kSet, std::memory_order_release);
  return true;
}

std::filesystem::path lifecycle_log_file(const std::filesystem::path& data_dir) {
  return data_dir / "logs" / "kavri-zori-ui-lifecycle.log";
}

void append_lifecycle_line(const char* path, std::span<const std::string_view> parts) {
  if (!path) return;
  char time[64];
  size_t time_length = format_log_time(time, sizeof time);
  char pid_digits[24];
  size_t pid_start = sizeof pid_digits;
  unsigned long pid = static_cast<unsigned long>(::getpid());
  do {
    // Digits fill the buffer from its end: 407 stores 7, 0, 4 and reads in order from `pid_start`.
    pid_digits[--pid_start] = char('0' + pid % 10);
    pid /= 10;
  } while (pid != 0 && pid_start > 0);

  constexpr size_t kMaxParts = 16;
  // Five extra slots hold the time, tag, pid, space and line end; parts beyond the sixteenth are
  // dropped.
  iovec pieces[kMaxParts + 5];
  size_t count = 0;
  auto add = [&](const void* data, size_t length) {
    pieces[count].iov_base = const_cast<void*>(data);
    pieces[count].iov_len = length;
    ++count;
  };
  add(time, time_length);
  add(" [ui-lifecycle] pid=", 20);
  add(pid_digits + pid_start, sizeof pid_digits - pid_start);
  add(" ", 1);
  for (size_t i = 0; i < parts.size() && i < kMaxParts; ++i) add(parts[i].data(), parts[i].size());
  add("\n", 1);

  int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  ssize_t ignored = ::writev(fd, pieces, int(count));
  (void)ignored;
  ::close(fd);
}

void ui_lifecycle_log(std::string_view message) {
  const std::string_view parts[] = {message};
  append_lifecycle_line(UI_LIFECYCLE_LOG.get(), parts);
}

}  // namespace ui
