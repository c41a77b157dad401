/*
 * Wraps the POSIX calls on one descriptor and turns their failures into error results that carry
 * errno. Reads and writes move the descriptor's own position, which seek sets, so the order of
 * calls decides which bytes are touched. Reads, writes, truncation and the syncs start again when
 * a signal interrupts them, so callers don't see EINTR from those.
 */
#include "fs/file_handle.h"

#include <cerrno>
#include <cstdio>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace engine::storage {

void UniqueFd::reset() {
  // The field goes back to -1 after the close, so a second reset or the destructor can't close a
  // number the system has meanwhile given to another file.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

util::Result<uint64_t> File::length() const {
  struct stat st {};
  if (::fstat(fd(), &st) != 0) return util::fail(util::Error::last_os_error());
  return static_cast<uint64_t>(st.st_size);
}

util::Result<size_t> File::read_some(std::span<uint8_t> buffer) {
  for (;;) {
    ssize_t n = ::read(fd(), buffer.data(), buffer.size());
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) return util::fail(util::Error::last_os_error());
  }
}

util::Result<void> File::write_all(std::span<const uint8_t> bytes) {
  // The kernel may accept only part of the span: if it takes 4 of 10 bytes, the next round offers
  // the last 6. After an error the bytes already accepted stay in the file and the position stays
  // past them. An empty span succeeds without a call.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return util::fail(util::Error::last_os_error());
    }
    // Without this exit a write that accepts nothing would repeat forever.
    if (n == 0) return util::fail(util::Error::from_errno(EIO));
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return {};
}

util::Result<void> File::seek(uint64_t offset) {
  // off_t is signed, so a larger value would not survive the cast below.
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
    return util::fail(util::Error::from_errno(EOVERFLOW));
  }
  if (::lseek(fd(), static_cast<off_t>(offset), SEEK_SET) < 0) {
    return util::fail(util::Error::last_os_error());
  }
  return {};
}

util::Result<void> File::set_length(uint64_t length) {
  if (length > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
    return util::fail(util::Error::from_errno(EOVERFLOW));
  }
  // Growing the file fills the new range with zeros; the read and write position stays where it
  // was.
  while (::ftruncate(fd(), static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) return util::fail(util::Error::last_os_error());
  }
  return {};
}

util::Result<void> File::sync_data() const {
  while (::fdatasync(fd()) != 0) {
    if (errno != EINTR) return util::fail(util::Error::last_os_error());
  }
  return {};
}

void File::start_writeback(uint64_t offset, uint64_t length) {
#ifdef __linux__
  (void)::sync_file_range(fd(), static_cast<off_t>(offset), static_cast<off_t>(length),
                          SYNC_FILE_RANGE_WRITE);
#else
  (void)offset;
  (void)length;
#endif
}

util::Result<void> File::sync_file_system() const {
#ifdef __linux__
  // Before 5.8 the call reported no write-back errors at all.
  static const bool reports_errors = [] {
    struct utsname name {};
    int major = 0;
    int minor = 0;
    // Only the two leading numbers count: a release of "5.15.0" gives 5 and 15. A release that
    // can't be read this way counts as a kernel that reports no errors. The static keeps the
    // answer, so uname runs once per process.
    if (::uname(&name) != 0 || std::sscanf(name.release, "%d.%d", &major, &minor) != 2) {
      return false;
    }
    // The minor number matters only for major 5: 5.8 and 6.1 pass, 5.7 and 4.19 do not.
    return major > 5 || (major == 5 && minor >= 8);
  }();
  if (!reports_errors) return util::fail(util::Error::from_errno(ENOTSUP));
  while (::syncfs(fd()) != 0) {
    if (errno != EINTR) return util::fail(util::Error::last_os_error());
  }
  return {};
#else
  return util::fail(util::Error::from_errno(ENOTSUP));
#endif
}

util::Result<uint64_t> File::device() const {
  struct stat st {};
  if (::fstat(fd(), &st) != 0) return util::fail(util::Error::last_os_error());
  return static_cast<uint64_t>(st.st_dev);
}

util::Result<void> File::sync_all() const {
  while (::fsync(fd()) != 0) {
    if (errno != EINTR) return util::fail(util::Error::last_os_error());
  }
  return {};
}

}  // namespace engine::storage
