/*
 * Wraps POSIX descriptor calls so that failures come back as util::Result errors and interrupted
 * reads and writes are retried. The free functions borrow a descriptor and leave closing it to the
 * caller, while FileDescriptor owns one and closes it.
 */
#include "staging/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace staging {

// A result of 0 for a non-empty buffer means end of file; fewer bytes than asked for is normal.
util::Result<size_t> read_some_fd(int fd, std::span<uint8_t> buffer) {
  while (true) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n >= 0) return size_t(n);
    if (errno != EINTR) return util::fail(util::Error::last_os_error());
  }
}

// Bytes read before a failure stay consumed, so the file offset has moved.
util::Result<void> read_exact_fd(int fd, std::span<uint8_t> buffer) {
  while (!buffer.empty()) {
    KZ_TRY(size_t n, read_some_fd(fd, buffer));
    if (n == 0) return util::fail("unexpected end of file");
    buffer = buffer.subspan(n);
  }
  return {};
}

util::Result<void> write_all_fd(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return util::fail(util::Error::last_os_error());
    }
    // Treated as an error because retrying without progress could loop forever.
    if (n == 0) return util::fail("failed to write whole buffer");
    bytes = bytes.subspan(size_t(n));
  }
  return {};
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& o) noexcept {
  // Without this test a self-move would close the descriptor it is meant to keep.
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

namespace {

util::Result<FileDescriptor> open_with(const std::filesystem::path& path, int flags, mode_t mode) {
  // O_CLOEXEC keeps the descriptor from passing to programs started by exec. `mode` matters only
  // with O_CREAT.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) return util::fail(util::Error::last_os_error());
  return FileDescriptor(fd);
}

}  // namespace

util::Result<FileDescriptor> FileDescriptor::open_read(const std::filesystem::path& path) {
  return open_with(path, O_RDONLY, 0);
}

util::Result<FileDescriptor> FileDescriptor::create_private(const std::filesystem::path& path) {
  return open_with(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

// The process umask narrows 0666; a umask of 022 gives 0644.
util::Result<FileDescriptor> FileDescriptor::create_shared(const std::filesystem::path& path) {
  return open_with(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

util::Result<void> FileDescriptor::seek(uint64_t offset) const {
  if (::lseek(fd_, off_t(offset), SEEK_SET) < 0) return util::fail(util::Error::last_os_error());
  return {};
}

util::Result<uint64_t> FileDescriptor::position() const {
  off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return util::fail(util::Error::last_os_error());
  return uint64_t(at);
}

util::Result<void> FileDescriptor::sync() const {
  if (::fsync(fd_) != 0) return util::fail(util::Error::last_os_error());
  return {};
}

}  // namespace staging
