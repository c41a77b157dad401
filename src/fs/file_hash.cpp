#include "fs/file_hash.h"

#include <unistd.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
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

// Reads the file on a thread of its own into a ring of blocks while the caller hashes the blocks
// already read: reading from the page cache costs about a fifth of hashing, and the two overlap.
// The ring is one allocation aligned to a huge page, so that neither the copy out of the page cache
// nor the hashing walks a thousand small pages' translations per GiB, and it is never reallocated.
class BlockReadAhead {
 public:
  explicit BlockReadAhead(int fd) : fd_(fd), ring_(allocate_ring()) {
    if (!ring_) throw std::bad_alloc();
    // A file read once from start to end: the kernel may read further ahead on a disk.
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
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

  // The next block in file order, valid until `release`; an empty one at the end of the file, or
  // the read's failure.
  util::Result<std::span<const uint8_t>> next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return filled_ > taken_ || ended_; });
    if (filled_ > taken_) {
      const size_t slot = size_t(taken_ % kBlocks);
      ++taken_;
      return std::span<const uint8_t>(block(slot), sizes_[slot]);
    }
    if (error_) return util::fail(*error_);
    return std::span<const uint8_t>();
  }
  // Gives the block of the last `next` back for another read.
  void release() {
    bool reader_waits = false;
    {
      std::lock_guard lock(mutex_);
      reader_waits = filled_ - released_ == kBlocks;
      ++released_;
    }
    if (reader_waits) changed_.notify_all();
  }

 private:
  static constexpr size_t kBlocks = 4;
  static constexpr size_t kRingAlign = size_t(2) << 20;
  static_assert(kBlocks * kReadAheadBlockBytes % kRingAlign == 0,
                "aligned_alloc takes a whole number of alignments");

  struct FreeRing {
    void operator()(uint8_t* p) const { std::free(p); }
  };

  static std::unique_ptr<uint8_t, FreeRing> allocate_ring() {
    constexpr size_t bytes = kBlocks * kReadAheadBlockBytes;
    auto* p = static_cast<uint8_t*>(std::aligned_alloc(kRingAlign, bytes));
    if (p != nullptr) ::madvise(p, bytes, MADV_HUGEPAGE);
    return std::unique_ptr<uint8_t, FreeRing>(p);
  }

  uint8_t* block(size_t slot) const { return ring_.get() + slot * kReadAheadBlockBytes; }

  void read_all() {
    for (;;) {
      size_t slot = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return filled_ - released_ < kBlocks || stopped_; });
        if (stopped_) return;
        slot = size_t(filled_ % kBlocks);
      }
      ssize_t n = 0;
      do {
        n = ::read(fd_, block(slot), kReadAheadBlockBytes);
      } while (n < 0 && errno == EINTR);
      std::optional<util::Error> failure;
      if (n < 0) failure = util::Error::last_os_error();
      bool hasher_waits = false;
      {
        std::lock_guard lock(mutex_);
        hasher_waits = filled_ == taken_;
        if (n > 0) {
          sizes_[slot] = size_t(n);
          ++filled_;
        } else {
          error_ = std::move(failure);
          ended_ = true;
        }
      }
      if (hasher_waits || n <= 0) changed_.notify_all();
      if (n <= 0) return;
    }
  }

  int fd_;
  std::unique_ptr<uint8_t, FreeRing> ring_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Blocks counted since the start: read into, handed to the hasher, and given back by it.
  uint64_t filled_ = 0;
  uint64_t taken_ = 0;
  uint64_t released_ = 0;
  std::array<size_t, kBlocks> sizes_{};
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
    } catch (const std::bad_alloc&) {
      // No room for the ring: likewise.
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
      blocks->release();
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
