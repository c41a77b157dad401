// Plain POSIX file access for staging's own work files (packages, ciphertexts, restored files):
// whole reads and writes that retry interrupted calls, and private creation for secrets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>

#include "util/error.h"

namespace staging {

// Fills the buffer; a file that ends first gives "unexpected end of file".
util::Result<void> read_exact_fd(int fd, std::span<uint8_t> buffer);
// Reads what is there, up to the buffer's size; 0 at the end of the file.
util::Result<size_t> read_some_fd(int fd, std::span<uint8_t> buffer);
util::Result<void> write_all_fd(int fd, std::span<const uint8_t> bytes);

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& o) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  static util::Result<FileDescriptor> open_read(const std::filesystem::path& path);
  // Creates or truncates the file, readable and writable by its owner only.
  static util::Result<FileDescriptor> create_private(const std::filesystem::path& path);
  // Creates or truncates the file with the permission bits 0666 before the process's mask.
  static util::Result<FileDescriptor> create_shared(const std::filesystem::path& path);

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  util::Result<void> read_exact(std::span<uint8_t> buffer) const {
    return read_exact_fd(fd_, buffer);
  }
  util::Result<size_t> read_some(std::span<uint8_t> buffer) const {
    return read_some_fd(fd_, buffer);
  }
  util::Result<void> write_all(std::span<const uint8_t> bytes) const {
    return write_all_fd(fd_, bytes);
  }
  util::Result<void> seek(uint64_t offset) const;
  util::Result<uint64_t> position() const;
  // Data and metadata on the storage device.
  util::Result<void> sync() const;

 private:
  int fd_ = -1;
};

}  // namespace staging
