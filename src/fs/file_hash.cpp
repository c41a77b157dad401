#include "fs/file_hash.h"

#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "util/saturating.h"
#include "util/sha256_hasher.h"

namespace engine {
namespace {

constexpr size_t kHashPieceBytes = 262144;
// A large file is read ahead in blocks of this size: fewer reads and fewer hand-overs between the
// reading and the hashing thread per GiB (1,024 instead of 4,096).
constexpr size_t kReadAheadBlockBytes = 1 << 20;

using util::saturating_add;

util::Error unavailable(const std::string& path, util::Error cause) {
  return std::move(cause)
      .context(fmt::format("input file unavailable: {}", path))
      .with_kind(util::ErrorKind::FileUnavailable, path);
}

// Reads the file on a thread of its own into a few blocks while the caller hashes the blocks
// already read: reading from the page cache costs about a fifth of hashing, and the two overlap.
class BlockReadAhead {
 public:
  explicit BlockReadAhead(int fd) : fd_(fd) {
    for (int i = 0; i < kBlocks; ++i) free_.emplace_back(kReadAheadBlockBytes);
    reader_ = std::thread([this] { read_all(); });
  }
  ~BlockReadAhead() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    reader_.join();
  }
  BlockReadAhead(const BlockReadAhead&) = delete;
  BlockReadAhead& operator=(const BlockReadAhead&) = delete;

  // The next block in file order; an empty one at the end of the file, or the read's failure.
  util::Result<std::vector<uint8_t>> next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !full_.empty() || ended_; });
    if (!full_.empty()) {
      std::vector<uint8_t> block = std::move(full_.front());
      full_.pop_front();
      return block;
    }
    if (error_) return util::fail(*error_);
    return std::vector<uint8_t>{};
  }
  // Gives a hashed block back for another read.
  void recycle(std::vector<uint8_t> block) {
    block.resize(kReadAheadBlockBytes);
    {
      std::lock_guard lock(mutex_);
      free_.push_back(std::move(block));
    }
    changed_.notify_all();
  }

 private:
  static constexpr int kBlocks = 4;

  void read_all() {
    for (;;) {
      std::vector<uint8_t> block;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !free_.empty() || stopped_; });
        if (stopped_) return;
        block = std::move(free_.back());
        free_.pop_back();
      }
      ssize_t n = 0;
      do {
        n = ::read(fd_, block.data(), block.size());
      } while (n < 0 && errno == EINTR);
      std::optional<util::Error> failure;
      if (n < 0) failure = util::Error::last_os_error();
      {
        std::lock_guard lock(mutex_);
        if (n > 0) {
          block.resize(size_t(n));
          full_.push_back(std::move(block));
        } else {
          error_ = std::move(failure);
          ended_ = true;
        }
      }
      changed_.notify_all();
      if (n <= 0) return;
    }
  }

  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<uint8_t>> free_;
  std::deque<std::vector<uint8_t>> full_;
  std::optional<util::Error> error_;
  bool ended_ = false;
  bool stopped_ = false;
  std::thread reader_;
};

// Below this a second thread costs more than the overlap gains.
constexpr off_t kReadAheadFrom = off_t(4) << 20;

}  // namespace

util::Result<HashedContent> hash_open_file(int fd, const std::string& path) {
  util::Sha256Hasher hasher;
  HashedContent out;
  struct stat st {};
  std::optional<BlockReadAhead> blocks;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kReadAheadFrom) {
    try {
      blocks.emplace(fd);
    } catch (const std::system_error&) {
      // No thread to spare: the file is read here instead.
    }
  }
  if (blocks) {
    // The size is only a hint: the file is read to its end whatever it holds by then.
    for (;;) {
      auto block = blocks->next();
      if (!block) return util::fail(unavailable(path, std::move(block.error())));
      if (block->empty()) break;
      hasher.update(*block);
      out.size = saturating_add(out.size, uint64_t(block->size()));
      blocks->recycle(std::move(*block));
    }
    out.digest = hasher.finish();
    return out;
  }
  std::vector<uint8_t> buffer(kHashPieceBytes);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return util::fail(unavailable(path, util::Error::last_os_error()));
    }
    if (n == 0) break;
    hasher.update(std::span<const uint8_t>(buffer.data(), size_t(n)));
    out.size = saturating_add(out.size, uint64_t(n));
  }
  out.digest = hasher.finish();
  return out;
}

}  // namespace engine
