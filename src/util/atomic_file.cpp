#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>

namespace util {

namespace {

std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
  static std::atomic<uint64_t> counter{0};
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  std::string name = "." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                     std::to_string(now) + "." + std::to_string(counter.fetch_add(1)) + ".tmp";
  return path.parent_path() / name;
}

Error os_failure(const char* phrase) {
  return Error::last_os_error().context(phrase);
}

}  // namespace

Result<void> replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                     mode_t mode) {
  std::filesystem::path temp = temporary_sibling(path);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return fail(os_failure("create temporary file"));
  auto abandon = [&](const char* phrase) {
    Error error = os_failure(phrase);
    if (fd >= 0) ::close(fd);
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return fail(std::move(error));
  };
  // The creation mode passes through the umask; the bits asked for are set exactly.
  if (::fchmod(fd, mode) != 0) return abandon("set permissions of temporary file");
  std::string_view rest = bytes;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return abandon("write temporary file");
    if (n == 0) {
      errno = EIO;
      return abandon("write temporary file");
    }
    rest.remove_prefix(size_t(n));
  }
  if (::fsync(fd) != 0) return abandon("sync temporary file");
  int closing = fd;
  fd = -1;
  if (::close(closing) != 0) return abandon("close temporary file");
  if (::rename(temp.c_str(), path.c_str()) != 0) return abandon("replace file");
  std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail(os_failure("open folder to sync"));
  int synced = ::fsync(dir);
  int err = errno;
  ::close(dir);
  if (synced != 0) return fail(Error::from_errno(err).context("sync folder"));
  return {};
}

}  // namespace util
