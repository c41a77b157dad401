#include "engine/send/hashing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "core/memory_payload.h"
#include "engine/send/remembered_digests.h"
#include "util/runtime.h"
#include "util/saturating.h"
#include "util/sha256_hasher.h"
#include "util/thread_group.h"
#include "util/trace.h"

namespace engine {
namespace {

// A batch is handed over once it weighs this much: a file whose bytes are kept weighs one, any
// other file eight. Each hand-over wakes the sending task (and, once it has taken the batch, the
// producer), which for a 4 KiB file cost more than the file's whole hashing: small files go 64 to
// a batch, the others 8 as before, and a batch holds at most 64 MiB of content either way.
constexpr size_t kBatchWeight = 64;
constexpr size_t kUnkeptWeight = 8;
constexpr uint64_t kBatchBytes = uint64_t(1) << 26;
// Files up to this size keep their bytes from the hashing for the send. The producer runs at most
// a batch in hand and one waiting ahead of the consumer, so at most about 128 such files (8 MiB)
// are kept.
constexpr uint64_t kKeepContentsUpTo = 64 * 1024;
// Consecutive files from this size on are hashed side by side, one per usable CPU up to
// kSideBySideAtMost: a first send hashes a loose file whole before its first byte, and with
// several large files one CPU would leave the others idle through all of them.
constexpr uint64_t kSideBySideFrom = uint64_t(8) << 20;
constexpr unsigned kSideBySideAtMost = 4;

using util::saturating_add;

util::Error unavailable(const std::string& path, util::Error cause) {
  return std::move(cause)
      .context(fmt::format("input file unavailable: {}", path))
      .with_kind(util::ErrorKind::FileUnavailable, path);
}

// A message of the digest channel; an empty one marks the end, since closing the channel would
// discard a batch still waiting in it.
using Message = std::optional<util::Result<HashProducer::Digests>>;
using Channel = asio::experimental::concurrent_channel<void(asio::error_code, Message)>;
using DoneChannel = asio::experimental::concurrent_channel<void(asio::error_code, bool)>;

// What the producer hashes, in order: the items' positions and planned sizes, and their sources
// in one buffer. A string per source, beside the batch's own, took some 100 bytes per file.
struct Requests {
  struct Entry {
    size_t index;
    uint64_t planned_size;
    size_t source_end;
  };
  std::vector<Entry> entries;
  std::string sources;
  // Whether large files may take a remembered digest (each then hashed again after the others).
  bool remember = false;

  void add(size_t index, const std::string& source, uint64_t planned_size) {
    sources += source;
    entries.push_back({index, planned_size, sources.size()});
  }
  std::string source(size_t i) const {
    const size_t begin = i == 0 ? 0 : entries[i - 1].source_end;
    return sources.substr(begin, entries[i].source_end - begin);
  }
};

// A file's digest with the stamp it had throughout the read (for a file read for the stream, its
// stamp after the end): none when the stamp moved, or when the file changed so recently that a
// write within the same tick of the file system's coarse clock could still leave the stamp as it
// is.
struct StampedHash {
  HashedContent content;
  std::optional<FileStamp> steady;
};

using Check = std::shared_future<util::Result<StampedHash>>;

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
  // Small files' bytes as hashed, in item order, until the consumer takes them.
  std::deque<std::pair<size_t, std::vector<uint8_t>>> kept;
  // The store the remembered digests came from, and the items that took one (by item index),
  // each recorded before its digest is handed over.
  std::optional<std::filesystem::path> store;
  struct Recalled {
    std::string source;
    RememberedDigest entry;
  };
  std::map<size_t, Recalled> recalled;
  // The latest check of such an item's bytes, read for the stream or on their own.
  std::map<size_t, Check> checks;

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

// A small file read whole, one byte past its planned size so that a grown one shows; none for a
// registered payload, which needs no second read.
util::Result<std::optional<std::vector<uint8_t>>> read_small_file(const std::string& source,
                                                                  uint64_t planned_size) {
  if (planned_size > kKeepContentsUpTo || memory_payload::get(source)) {
    return std::optional<std::vector<uint8_t>>();
  }
  int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return util::fail(unavailable(source, util::Error::last_os_error()));
  std::vector<uint8_t> bytes(static_cast<size_t>(planned_size) + 1);
  size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      auto error = unavailable(source, util::Error::last_os_error());
      ::close(fd);
      return util::fail(std::move(error));
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(filled);
  return std::optional<std::vector<uint8_t>>(std::move(bytes));
}

const std::shared_ptr<spdlog::logger>& digest_log() {
  static const std::shared_ptr<spdlog::logger> logger =
      util::trace::logger("engine::send::digests");
  return logger;
}

constexpr auto kSettledFor = std::chrono::seconds(1);

bool settled_before(const FileStamp& stamp, std::chrono::system_clock::time_point start) {
  const auto since_epoch = start.time_since_epoch();
  const auto start_seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  const uint64_t limit = uint64_t(std::max<int64_t>(0, start_seconds - kSettledFor.count()));
  return stamp.change_seconds < limit && stamp.modify_seconds < limit;
}

util::Result<StampedHash> hash_open_stamped(int fd, const std::string& source,
                                            std::optional<FileStamp> before) {
  const auto start = std::chrono::system_clock::now();
  KZ_TRY(HashedContent content, hash_open_file(fd, source));
  StampedHash out{content, std::nullopt};
  const std::optional<FileStamp> after = stamp_of_open_file(fd);
  if (before && after && *before == *after && before->size == content.size &&
      settled_before(*before, start)) {
    out.steady = before;
  }
  return out;
}

util::Result<StampedHash> hash_file_stamped(const std::string& source) {
  int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return util::fail(unavailable(source, util::Error::last_os_error()));
  auto result = hash_open_stamped(fd, source, stamp_of_open_file(fd));
  ::close(fd);
  return result;
}

// What the producer took from and gives to the store of remembered digests.
struct Remembering {
  std::optional<std::filesystem::path> path;
  // The entries taken out of the store for files of this batch, by device and inode, until their
  // bytes confirm them.
  std::map<std::pair<uint64_t, uint64_t>, RememberedDigest> recallable;
  // Full hashes of files whose stamp held still, to be remembered.
  std::vector<RememberedDigest> fresh;
  // Remembered digests taken in place of a hash, until they go to the consumer with their batch.
  struct Used {
    size_t request;
    RememberedDigest entry;
  };
  std::vector<Used> used;

  bool applies(const Requests::Entry& request, const std::string& source) const {
    return path && request.planned_size >= kRememberDigestsFrom && !memory_payload::get(source);
  }
};

// Takes the entries of the batch's files out of the store in one write, before any of them is
// used, so that a send that ends in any way before a file's bytes confirmed its digest, killed
// included, never leaves behind a digest that may be stale; entries whose stamp no longer matches
// go too. A store that cannot be written lends none.
void take_recallable(Remembering& memory, const Requests& requests) {
  std::map<std::pair<uint64_t, uint64_t>, RememberedDigest> known;
  for (const auto& entry : load_remembered_digests(*memory.path)) {
    known.emplace(std::pair(entry.stamp.device, entry.stamp.inode), entry);
  }
  if (known.empty()) return;
  std::map<std::pair<uint64_t, uint64_t>, RememberedDigest> taken;
  std::vector<FileStamp> forget;
  for (size_t i = 0; i < requests.entries.size(); ++i) {
    const std::string source = requests.source(i);
    if (!memory.applies(requests.entries[i], source)) continue;
    const std::optional<FileStamp> stamp = stamp_of_path(source);
    if (!stamp) continue;
    auto found = known.find(std::pair(stamp->device, stamp->inode));
    if (found == known.end()) continue;
    if (found->second.stamp == *stamp) taken.insert(*found);
    forget.push_back(*stamp);
  }
  if (forget.empty() || !update_remembered_digests(*memory.path, forget, {})) return;
  memory.recallable = std::move(taken);
}

// A large file's digest as hashed or recalled, with what the store is to learn from it.
struct LargeDigest {
  HashedContent content;
  std::optional<Remembering::Used> used;
  std::optional<RememberedDigest> fresh;
};

// A large file's remembered digest when its stamp still matches one taken out of the store, else
// its full hash. It only reads `memory`, so that several files can be looked at side by side.
util::Result<LargeDigest> hash_or_recall(const Remembering& memory, size_t request_index,
                                         const Requests::Entry& request,
                                         const std::string& source) {
  int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return util::fail(unavailable(source, util::Error::last_os_error()));
  const std::optional<FileStamp> stamp = stamp_of_open_file(fd);
  auto recalled = stamp ? memory.recallable.find(std::pair(stamp->device, stamp->inode))
                        : memory.recallable.end();
  if (recalled != memory.recallable.end() && recalled->second.stamp == *stamp &&
      stamp->size == request.planned_size) {
    const util::Sha256 digest = recalled->second.digest;
    ::close(fd);
    digest_log()->debug("item #{}: using the remembered digest of an unchanged file",
                        request.index + 1);
    return LargeDigest{HashedContent{stamp->size, digest},
                       Remembering::Used{request_index, {*stamp, digest}}, std::nullopt};
  }
  auto hashed = hash_open_stamped(fd, source, stamp);
  ::close(fd);
  if (!hashed) return util::fail(std::move(hashed.error()));
  LargeDigest out{hashed->content, std::nullopt, std::nullopt};
  if (hashed->steady) out.fresh = RememberedDigest{*hashed->steady, hashed->content.digest};
  return out;
}

// Notes what the store is to learn from a large file's digest, in item order.
HashedContent keep(Remembering& memory, LargeDigest digest) {
  if (digest.used) memory.used.push_back(std::move(*digest.used));
  if (digest.fresh) memory.fresh.push_back(std::move(*digest.fresh));
  return digest.content;
}

// A large file's digest, remembered or not; reads nothing it shares with other files.
util::Result<LargeDigest> hash_large(const Remembering& memory, const Requests& requests,
                                     size_t i) {
  const Requests::Entry& request = requests.entries[i];
  const std::string source = requests.source(i);
  if (memory.applies(request, source)) return hash_or_recall(memory, i, request, source);
  KZ_TRY(HashedContent content, hash_source_file(source));
  return LargeDigest{content, std::nullopt, std::nullopt};
}

// The large files that follow one another in the list, hashed ahead on threads of their own,
// while the digests are still taken in item order.
class SideBySide {
 public:
  SideBySide(const Requests& requests, const Remembering& memory)
      : requests_(requests),
        memory_(memory),
        width_(std::clamp(rt::usable_cpus(), 1u, kSideBySideAtMost)) {}
  SideBySide(const SideBySide&) = delete;
  SideBySide& operator=(const SideBySide&) = delete;
  // Joins the hashes still running (a consumer that left): each reads one file to its end.
  ~SideBySide() = default;

  // The digest of request `i` when it is a large file, started here together with the large
  // files right after it; none for any other file, which the caller hashes itself.
  std::optional<util::Result<LargeDigest>> take(size_t i) {
    if (width_ < 2 || !large(i)) return std::nullopt;
    for (size_t j = std::max(i, next_); j < requests_.entries.size() && j < i + width_ && large(j);
         ++j) {
      start(j);
      next_ = j + 1;
    }
    auto found = pending_.find(i);
    if (found == pending_.end()) return std::nullopt;
    auto digest = found->second.get();
    pending_.erase(found);
    return digest;
  }

 private:
  bool large(size_t i) const { return requests_.entries[i].planned_size >= kSideBySideFrom; }

  void start(size_t j) {
    auto task = std::make_shared<std::packaged_task<util::Result<LargeDigest>()>>(
        [this, j] { return hash_large(memory_, requests_, j); });
    pending_.emplace(j, task->get_future());
    // Without a thread of its own the file is hashed here, in turn.
    if (!threads_.start("kz-hash", [task](std::stop_token) { (*task)(); })) (*task)();
  }

  const Requests& requests_;
  const Remembering& memory_;
  const unsigned width_;
  size_t next_ = 0;
  std::map<size_t, std::future<util::Result<LargeDigest>>> pending_;
  // Last, so that its threads are joined before the futures and the requests they use go.
  util::ThreadGroup threads_;
};

// Small files' bytes as hashed, in item order, for the batch being filled.
using KeptContents = std::deque<std::pair<size_t, std::vector<uint8_t>>>;

// The digest of the request's source; a small file's bytes go to `kept` with it.
util::Result<HashedContent> hash_request(KeptContents& kept, Remembering& memory,
                                         const Requests& requests, size_t i,
                                         const std::string& source) {
  const Requests::Entry& request = requests.entries[i];
  if (memory.applies(request, source)) {
    KZ_TRY(LargeDigest digest, hash_or_recall(memory, i, request, source));
    return keep(memory, std::move(digest));
  }
  KZ_TRY(std::optional<std::vector<uint8_t>> small, read_small_file(source, request.planned_size));
  if (!small) return hash_source_file(source);
  HashedContent out{small->size(), util::sha256(*small)};
  if (out.size == request.planned_size) kept.emplace_back(request.index, std::move(*small));
  return out;
}

// Hashes every request and hands the digests over, up to the end mark or the first error.
void hash_and_hand_over(HashProducer::Shared& shared, const Requests& requests,
                        Remembering& memory) {
  HashProducer::Digests batch;
  batch.reserve(kBatchWeight);
  uint64_t batch_bytes = 0;
  size_t batch_weight = 0;
  KeptContents kept;
  // The batch's kept bytes and remembered digests go to the consumer's side in one step, just
  // before the batch itself.
  auto hand_over_batch = [&] {
    {
      std::lock_guard lock(shared.mutex);
      for (auto& k : kept) shared.kept.push_back(std::move(k));
      for (auto& used : memory.used) {
        shared.recalled.insert_or_assign(
            requests.entries[used.request].index,
            HashProducer::Shared::Recalled{requests.source(used.request), used.entry});
      }
    }
    kept.clear();
    memory.used.clear();
    Message full(std::move(batch));
    batch = {};
    batch.reserve(kBatchWeight);
    batch_bytes = 0;
    batch_weight = 0;
    return shared.hand_over(full);
  };
  SideBySide ahead(requests, memory);
  for (size_t i = 0; i < requests.entries.size(); ++i) {
    if (shared.is_stopped()) return;
    const Requests::Entry& request = requests.entries[i];
    const std::string source = requests.source(i);
    auto hashed = [&]() -> util::Result<HashedContent> {
      if (auto large = ahead.take(i)) {
        if (!*large) return util::fail(std::move(large->error()));
        return keep(memory, std::move(**large));
      }
      return hash_request(kept, memory, requests, i, source);
    }();
    if (hashed && hashed->size != request.planned_size) {
      hashed = util::fail(
          util::Error(
              fmt::format("source file changed after its transfer plan was created: {}", source))
              .with_kind(util::ErrorKind::FileUnavailable, source));
    }
    if (!hashed) {
      // Only the first error is reported; the end mark after it lets a consumer that keeps
      // reading see the end instead of waiting.
      Message failure(util::fail(std::move(hashed.error())));
      Message end;
      if (shared.hand_over(failure)) shared.hand_over(end);
      return;
    }
    const bool was_kept = !kept.empty() && kept.back().first == request.index;
    batch.emplace_back(request.index, hashed->digest);
    batch_bytes = saturating_add(batch_bytes, hashed->size);
    batch_weight += was_kept ? 1 : kUnkeptWeight;
    if (batch_weight >= kBatchWeight || batch_bytes >= kBatchBytes) {
      if (!hand_over_batch()) return;
    }
  }
  if (!batch.empty() && !hand_over_batch()) return;
  Message end;
  shared.hand_over(end);
}

void produce_blocking(HashProducer::Shared& shared, const Requests& requests) {
  Remembering memory;
  if (requests.remember) {
    memory.path = remembered_digests_path();
    if (memory.path) take_recallable(memory, requests);
  }
  {
    std::lock_guard lock(shared.mutex);
    shared.store = memory.path;
  }
  hash_and_hand_over(shared, requests, memory);
  if (memory.path) update_remembered_digests(*memory.path, {}, memory.fresh);
}

// Checks every remembered digest against its item's bytes, hashing those that no read for the
// stream covered; the first file whose bytes no longer give its digest fails the send, and a
// digest confirmed under the same stamp is remembered again. Blocking: it waits for the checks
// started earlier, each queued on the blocking pool ahead of it.
util::Result<void> confirm_recalled(HashProducer::Shared& shared) {
  std::optional<std::filesystem::path> store;
  std::map<size_t, HashProducer::Shared::Recalled> recalled;
  std::map<size_t, Check> checks;
  {
    std::lock_guard lock(shared.mutex);
    store = shared.store;
    recalled = shared.recalled;
    checks = shared.checks;
  }
  std::vector<RememberedDigest> confirmed;
  std::optional<util::Error> failure;
  for (const auto& [index, item] : recalled) {
    auto check = checks.find(index);
    util::Result<StampedHash> again =
        check != checks.end() ? check->second.get() : hash_file_stamped(item.source);
    if (!again) {
      failure = std::move(again.error());
    } else if (again->content.digest != item.entry.digest ||
               again->content.size != item.entry.stamp.size) {
      digest_log()->debug("item #{}: the file no longer has its remembered digest", index + 1);
      failure = util::Error(fmt::format("source file changed while sending: {}", item.source))
                    .with_kind(util::ErrorKind::FileUnavailable, item.source);
    }
    if (failure) break;
    digest_log()->debug("item #{}: remembered digest confirmed", index + 1);
    if (again->steady == item.entry.stamp) confirmed.push_back(item.entry);
  }
  if (store) update_remembered_digests(*store, {}, confirmed);
  if (failure) return util::fail(std::move(*failure));
  return {};
}

asio::awaitable<void> produce(std::shared_ptr<HashProducer::Shared> shared, Requests requests) {
  EndReport report{shared};
  auto job = [shared, requests = std::move(requests)] { produce_blocking(*shared, requests); };
  co_await rt::run_blocking(std::move(job));
  report.completed = true;
}

}  // namespace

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

HashProducer HashProducer::start(std::span<const PreparedItem> items, bool remember) {
  Requests requests;
  requests.remember = remember;
  size_t count = 0;
  size_t bytes = 0;
  for (const auto& item : items) {
    if (!item.source) continue;
    ++count;
    bytes += item.source->size();
  }
  requests.entries.reserve(count);
  requests.sources.reserve(bytes);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].source) requests.add(i, *items[i].source, items[i].size);
  }
  HashProducer producer;
  producer.shared_ = std::make_shared<Shared>();
  rt::spawn_scoped(produce(producer.shared_, std::move(requests))).detach();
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

std::optional<std::vector<uint8_t>> HashProducer::take_contents(size_t index) {
  std::lock_guard lock(shared_->mutex);
  auto& kept = shared_->kept;
  while (!kept.empty() && kept.front().first < index) kept.pop_front();
  if (kept.empty() || kept.front().first != index) return std::nullopt;
  std::vector<uint8_t> out = std::move(kept.front().second);
  kept.pop_front();
  return out;
}

asio::awaitable<util::Result<void>> HashProducer::finish() {
  auto [ec, completed] = co_await shared_->done.async_receive(rt::use_tuple);
  if (ec || !completed) {
    co_return util::fail(util::Error("the task was stopped before it finished")
                             .context("file hash producer task failed"));
  }
  auto confirm = [shared = shared_] { return confirm_recalled(*shared); };
  auto confirmed = co_await rt::run_blocking(std::move(confirm));
  co_return confirmed;
}

bool HashProducer::needs_confirmation(size_t index) const {
  std::lock_guard lock(shared_->mutex);
  return shared_->recalled.contains(index);
}

void HashProducer::confirm_streamed(size_t index, HashedContent content,
                                    std::optional<FileStamp> after) {
  std::promise<util::Result<StampedHash>> read;
  read.set_value(StampedHash{content, after});
  std::lock_guard lock(shared_->mutex);
  if (shared_->recalled.contains(index)) {
    shared_->checks.insert_or_assign(index, read.get_future().share());
  }
}

void HashProducer::confirm_separately(size_t index) {
  std::string source;
  {
    std::lock_guard lock(shared_->mutex);
    auto found = shared_->recalled.find(index);
    if (found == shared_->recalled.end()) return;
    source = found->second.source;
  }
  digest_log()->debug("item #{}: its bytes are not all read for the stream; hashing it again",
                      index + 1);
  std::weak_ptr<Shared> owner = shared_;
  auto task = std::make_shared<std::packaged_task<util::Result<StampedHash>()>>(
      [source, owner]() -> util::Result<StampedHash> {
        // A send that ended meanwhile reads nothing more: nobody would look at the result.
        const auto shared = owner.lock();
        if (!shared || shared->is_stopped()) return util::fail("the send ended before the check");
        return hash_file_stamped(source);
      });
  Check check = task->get_future().share();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->checks.insert_or_assign(index, std::move(check));
  }
  asio::post(rt::Runtime::get().blocking_pool(), [task] { (*task)(); });
}

}  // namespace engine
