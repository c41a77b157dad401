// Owned file descriptors for receive storage: a directory handle that anchors *at() calls and an
// open file with the few blocking operations a received item needs. Both close on destruction.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "util/error.h"

namespace engine::storage {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset();

 private:
  int fd_ = -1;
};

// An open regular file. Reads and writes use the descriptor's own position.
class File {
 public:
  File() = default;
  explicit File(UniqueFd fd) : fd_(std::move(fd)) {}

  int fd() const { return fd_.get(); }
  bool is_open() const { return fd_.valid(); }
  void close() { fd_.reset(); }

  util::Result<uint64_t> length() const;
  // Reads up to `buffer.size()` bytes; 0 means end of file.
  util::Result<size_t> read_some(std::span<uint8_t> buffer);
  util::Result<void> write_all(std::span<const uint8_t> bytes);
  util::Result<void> seek(uint64_t offset);
  util::Result<void> set_length(uint64_t length);
  // Data (and the metadata needed to read it back) on the storage device.
  util::Result<void> sync_data() const;
  // Data and all metadata on the storage device.
  util::Result<void> sync_all() const;
  // Everything written to the file's file system, by anyone, on the storage device: one wait for
  // the device for any number of files. Fails with a write-back error of that file system since
  // this descriptor was opened, and where the system cannot tell (no such call, or a kernel that
  // reports no errors from it) with the not-supported kind, so that the caller syncs each file.
  util::Result<void> sync_file_system() const;
  // The device of the file system the file lives on.
  util::Result<uint64_t> device() const;
  // Asks the system to start writing the range out now and returns at once, so a later sync has
  // little left to wait for. Only a hint: without such a call it does nothing.
  void start_writeback(uint64_t offset, uint64_t length);

 private:
  UniqueFd fd_;
};

}  // namespace engine::storage
