#include "engine/send/hashing.h"

#include <fcntl.h>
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

#include <fmt/format.h>

#include "engine/memory_payload.h"
#include "util/sha256_hasher.h"

namespace engine {
namespace {

constexpr size_t kHashPieceBytes = 262144;
constexpr size_t kBatchDigests = 8;
constexpr uint64_t kBatchBytes = uint64_t(1) << 26;

uint64_t saturating_add(uint64_t a, uint64_t b) {
  return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max()
                                                      : a + b;
}

util::Error unavailable(const std::string& path, util::Error cause) {
  return std::move(cause).context(fmt::format("input file unavailable: {}", path));
}

// A message of the digest channel; an empty one marks the end, since closing the channel would
// discard a batch still waiting in it.
using Message = std::optional<util::Result<HashProducer::Digests>>;
using Channel = asio::experimental::concurrent_channel<void(asio::error_code, Message)>;
using DoneChannel = asio::experimental::concurrent_channel<void(asio::error_code, bool)>;

struct Request {
  size_t index;
  std::string source;
  uint64_t planned_size;
};

}  // namespace

// The producer runs as one blocking job on the pool and only ever uses try_send: a sender that
// waits inside the channel could not be woken once the consumer is gone, so it waits on `room`
// instead, which every receipt and the stop signal notify.
struct HashProducer::Shared {
  Shared() : channel(rt::Runtime::get().executor(), 1), done(rt::Runtime::get().executor(), 1) {}
  Channel channel;
  DoneChannel done;
  std::mutex mutex;
  std::condition_variable room;
  uint64_t receipts = 0;
  bool stopped = false;

  // Hands one message over, waiting while the previous one is unreceived; false once the
  // consumer is gone.
  bool hand_over(Message& message) {
    for (;;) {
      uint64_t seen;
      {
        std::lock_guard lock(mutex);
        if (stopped) return false;
        seen = receipts;
      }
      if (channel.try_send(asio::error_code{}, std::move(message))) return true;
      if (!channel.is_open()) return false;
      std::unique_lock lock(mutex);
      // The time limit only guards against a receipt that raced the check above.
      room.wait_for(lock, std::chrono::milliseconds(100),
                    [&] { return stopped || receipts != seen; });
    }
  }

  bool is_stopped() {
    std::lock_guard lock(mutex);
    return stopped;
  }
};

namespace {

// Reports how the task ended when its frame goes away, whether it ran to its end or not.
struct EndReport {
  std::shared_ptr<HashProducer::Shared> shared;
  bool completed = false;
  ~EndReport() { shared->done.try_send(asio::error_code{}, completed); }
};

void produce_blocking(HashProducer::Shared& shared, const std::vector<Request>& requests) {
  HashProducer::Digests batch;
  batch.reserve(kBatchDigests);
  uint64_t batch_bytes = 0;
  for (const Request& request : requests) {
    if (shared.is_stopped()) return;
    util::Result<HashedContent> hashed = hash_source_file(request.source);
    if (hashed && hashed->size != request.planned_size) {
      hashed = util::fail(fmt::format("source file changed after its transfer plan was created: {}",
                                      request.source));
    }
    if (!hashed) {
      // Only the first error is reported; the end mark after it lets a consumer that keeps
      // reading see the end instead of waiting.
      Message failure(util::fail(std::move(hashed.error())));
      Message end;
      if (shared.hand_over(failure)) shared.hand_over(end);
      return;
    }
    batch.emplace_back(request.index, hashed->digest);
    batch_bytes = saturating_add(batch_bytes, hashed->size);
    if (batch.size() >= kBatchDigests || batch_bytes >= kBatchBytes) {
      Message full(std::move(batch));
      if (!shared.hand_over(full)) return;
      batch = {};
      batch.reserve(kBatchDigests);
      batch_bytes = 0;
    }
  }
  if (!batch.empty()) {
    Message last(std::move(batch));
    if (!shared.hand_over(last)) return;
  }
  Message end;
  shared.hand_over(end);
}

asio::awaitable<void> produce(std::shared_ptr<HashProducer::Shared> shared,
                              std::vector<Request> requests) {
  EndReport report{shared};
  auto job = [shared, requests = std::move(requests)] { produce_blocking(*shared, requests); };
  co_await rt::run_blocking(std::move(job));
  report.completed = true;
}

// Reads the file on a thread of its own into a few blocks while the caller hashes the blocks
// already read: reading from the page cache costs about a fifth of hashing, and the two overlap.
class BlockReadAhead {
 public:
  explicit BlockReadAhead(int fd) : fd_(fd) {
    for (int i = 0; i < kBlocks; ++i) free_.emplace_back(kHashPieceBytes);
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
    block.resize(kHashPieceBytes);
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

util::Result<HashedContent> hash_source_file(const std::string& source) {
  if (auto payload = memory_payload::get(source)) {
    return HashedContent{payload->size(), util::sha256(*payload)};
  }
  int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return util::fail(unavailable(source, util::Error::last_os_error()));
  auto result = hash_open_file(fd, source);
  ::close(fd);
  return result;
}

HashProducer HashProducer::start(std::span<const PreparedItem> items) {
  std::vector<Request> requests;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].source) requests.push_back({i, *items[i].source, items[i].size});
  }
  HashProducer producer;
  producer.shared_ = std::make_shared<Shared>();
  rt::spawn_scoped(produce(producer.shared_, std::move(requests)));
  return producer;
}

HashProducer::~HashProducer() {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopped = true;
  }
  shared_->room.notify_all();
  shared_->channel.close();
}

asio::awaitable<std::optional<util::Result<HashProducer::Digests>>> HashProducer::receive() {
  auto [ec, message] = co_await shared_->channel.async_receive(rt::use_tuple);
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->receipts;
  }
  shared_->room.notify_all();
  if (ec) co_return std::nullopt;
  co_return std::move(message);
}

asio::awaitable<util::Result<void>> HashProducer::finish() {
  auto [ec, completed] = co_await shared_->done.async_receive(rt::use_tuple);
  if (ec || !completed) {
    co_return util::fail(util::Error("the task was stopped before it finished")
                             .context("file hash producer task failed"));
  }
  co_return util::Result<void>{};
}

}  // namespace engine
