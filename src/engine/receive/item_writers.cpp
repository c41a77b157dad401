#include "engine/receive/item_writers.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "util/async_queue.h"

namespace engine::receive_detail {

namespace {

// Small files spend most of their file work waiting for their syncs, which the device serves side
// by side: many items queued and many threads (below) keep it busy. The bytes stay bounded, and
// an item holds its partial file open only while one of its jobs runs or it waits for more data;
// at most kMaxFileItemsInFlight items of the whole are such items, the rest whole small items in
// groups, which hold no file open until their group's job. The groups that need their data on the
// device while another group's sync is under way share the next sync (see
// storage::file_system_syncs()), so the more groups are in flight, the fewer syncs the device
// serves: with 512 items, two groups, most rounds had a group of their own. At 4 KiB per item
// this bound and the bytes' meet.
constexpr size_t kMaxItemsInFlight = 2048;
constexpr size_t kMaxFileItemsInFlight = 128;
constexpr uint64_t kMaxBytesInFlight = uint64_t{8} << 20;
constexpr size_t kMaxSpareBuffers = 8;
// Items with more than this left to write sync their checkpoints on a strand of their own, beside
// the writes: a sync holds the writes (and, once the bytes in flight are used up, the stream) for
// as long as the device needs. Their bytes are hashed in the job that writes them, right before the
// write while they are still in the CPU's cache: a job of its own for the digest, beside the
// write, cost a hand-over to the pool and a thread woken per chunk, which with the peers on two
// CPUs took more time than the two running side by side saved. Smaller items are not worth the
// extra hand-overs.
constexpr uint64_t kSideJobsFrom = uint64_t{1} << 20;
// Whole small items committed in one job: their syncs wait for the device once, and the group
// costs one hand-over to the pool and one back. Kept well below kMaxItemsInFlight, so several
// groups can be under way. A `syncfs` waits for the write-back of the whole file system, the other
// groups' pages included: with groups of 64, each syncing on its own, the writers' waits inside
// those calls were most of a receiver's context switches on disk (99,000 files of 4 KiB).
constexpr size_t kGroupItems = 256;
constexpr uint64_t kGroupBytes = uint64_t{4} << 20;

// Kept apart from the runtime's blocking pool, so a queue of syncs never delays the receiving
// task's own short jobs (preparing the next item). Shared by every receive of the process, which
// also bounds the partial files open at once. With 8 threads, 10,000 files of 4 KiB took 10-16 s
// on a virtual disk where 32 threads take 6-8 s. Like the runtime, never destroyed.
asio::thread_pool& writer_pool() {
  static auto* pool = new asio::thread_pool(32);
  return *pool;
}

}  // namespace

struct ItemWriters::Shared {
  explicit Shared(asio::any_io_executor ex) : consumer(ex), events(ex) {}

  // A job has ended: wake the receiving task on its own executor.
  static void notify(const std::shared_ptr<Shared>& shared) {
    asio::post(shared->consumer, [shared] { shared->events.push(0); });
  }

  // The file work of an item that had a partial file of its own has ended.
  static void report(const std::shared_ptr<Shared>& shared, ItemFinished done) {
    {
      std::lock_guard lock(shared->mutex);
      --shared->file_items;
      shared->finished.push_back(std::move(done));
    }
    notify(shared);
  }

  asio::any_io_executor consumer;
  util::AsyncQueue<char> events;
  std::mutex mutex;
  std::deque<ItemFinished> finished;
  std::vector<std::vector<uint8_t>> spare;
  uint64_t bytes_in_flight = 0;
  // Items started with a partial file of their own whose file work has not ended.
  size_t file_items = 0;
  // The receiving task waits for room; only then does the end of a chunk's job need to wake it.
  bool consumer_waiting = false;
};

// One chunk of an item's data, or a whole small item; the job done with it hands the buffer back.
struct ItemWriters::Chunk {
  explicit Chunk(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
  std::vector<uint8_t> bytes;

  static void job_done(const std::shared_ptr<Shared>& shared, const std::shared_ptr<Chunk>& chunk) {
    bool wake = false;
    {
      std::lock_guard lock(shared->mutex);
      release_locked(*shared, *chunk);
      wake = shared->consumer_waiting;
    }
    if (wake) Shared::notify(shared);
  }

  // Under the shared mutex: the chunk's bytes no longer count in flight.
  static void release_locked(Shared& shared, Chunk& chunk) {
    shared.bytes_in_flight -= chunk.bytes.size();
    if (shared.spare.size() < kMaxSpareBuffers) shared.spare.push_back(std::move(chunk.bytes));
  }
};

class ItemWriters::Item {
 public:
  explicit Item(uint32_t index)
      : strand(asio::make_strand(writer_pool().get_executor())), index(index) {}

  asio::strand<asio::thread_pool::executor_type> strand;
  const uint32_t index;
  // Touched only by the item's jobs, on its strand.
  std::optional<storage::ReceivePartial> partial;
  std::optional<util::Error> error;
  std::atomic<uint64_t> written{0};
  // For a large item: its digest, fed by its writes, and its checkpoints, synced and saved on a
  // strand of their own while the writes go on.
  struct SideJobs {
    SideJobs() : sync_strand(asio::make_strand(writer_pool().get_executor())) {}
    util::Sha256Hasher hasher;
    util::Sha256 digest{};
    asio::strand<asio::thread_pool::executor_type> sync_strand;
    std::atomic<bool> sync_pending{false};
    std::optional<util::Error> sync_error;  // on the sync strand
  };
  std::unique_ptr<SideJobs> side;

  // Queues `last` behind every job of the item: behind its writes (whose digest is then
  // complete) and the checkpoint syncs those writes started.
  static void after_all_jobs(const std::shared_ptr<Item>& item, std::function<void()> last) {
    if (!item->side) {
      asio::post(item->strand, std::move(last));
      return;
    }
    asio::post(item->strand, [item, last = std::move(last)]() mutable {
      item->side->digest = item->side->hasher.finish();
      // The item's writes have run, so every sync they started is already queued ahead on the
      // sync strand.
      asio::post(item->side->sync_strand, [item, last = std::move(last)]() mutable {
        asio::post(item->strand, std::move(last));
      });
    });
  }

  // The item's last job: verification, then commit or removal, and its report.
  static void complete_blocking(const std::shared_ptr<Item>& item,
                                const std::shared_ptr<Shared>& shared) {
    util::Result<storage::ReceivePartial::Outcome> outcome =
        util::fail("receive ended before the item was complete");
    if (item->error) {
      outcome = util::fail(std::move(*item->error));
    } else if (item->side && item->side->sync_error) {
      outcome = util::fail(std::move(*item->side->sync_error));
    } else if (item->side) {
      outcome = item->partial->finish_blocking(item->side->digest);
    } else {
      outcome = item->partial->finish_blocking();
    }
    item->partial.reset();
    Shared::report(shared, ItemFinished{item->index, std::move(outcome)});
  }

  // Writes one chunk; a large item's due checkpoint goes to its sync strand unless one is still
  // under way there (the next chunk, or the finish, then takes it).
  void write_blocking(const std::shared_ptr<Item>& self, std::span<const uint8_t> bytes) {
    if (error) return;
    if (!side) {
      auto written_now = partial->write_blocking(bytes);
      if (!written_now) error = std::move(written_now.error());
      written = partial->written();
      return;
    }
    side->hasher.update(bytes);
    auto written_now = partial->write_only_blocking(bytes);
    if (!written_now) {
      error = std::move(written_now.error());
      return;
    }
    written = partial->written();
    if (side->sync_pending.load()) return;
    std::optional<storage::DueCheckpoint> due = partial->take_due_checkpoint();
    if (!due) return;
    side->sync_pending = true;
    asio::post(side->sync_strand, [self, due = *due] {
      auto saved = self->partial->sync_and_save_checkpoint_blocking(due);
      if (!saved && !self->side->sync_error) self->side->sync_error = std::move(saved.error());
      self->side->sync_pending = false;
    });
  }
};

ItemWriters::ItemWriters(asio::any_io_executor ex) : shared_(std::make_shared<Shared>(ex)) {}

ItemWriters::~ItemWriters() = default;

ItemWriters::ItemRef ItemWriters::start(uint32_t index, storage::ReceivePartial partial) {
  auto item = std::make_shared<Item>(index);
  item->written = partial.written();
  if (partial.written() < partial.size() && partial.size() - partial.written() > kSideJobsFrom) {
    item->side = std::make_unique<Item::SideJobs>();
    item->side->hasher = partial.take_hasher();
  }
  item->partial.emplace(std::move(partial));
  asio::post(item->strand, [item] {
    auto done = item->partial->initial_checkpoint_blocking();
    if (!done) item->error = std::move(done.error());
  });
  open_.push_back(item);
  ++unfinished_;
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->file_items;
  }
  return item;
}

ItemWriters::ItemRef ItemWriters::start(uint32_t index, uint64_t size, Prepare prepare) {
  auto item = std::make_shared<Item>(index);
  // Such an item starts at 0, so its side hash starts empty like the one the preparation makes.
  if (size > kSideJobsFrom) item->side = std::make_unique<Item::SideJobs>();
  asio::post(item->strand, [item, prepare = std::move(prepare)] {
    auto prepared = prepare();
    if (!prepared) {
      item->error = std::move(prepared.error());
      return;
    }
    if (item->side) (void)prepared->take_hasher();
    item->partial.emplace(std::move(*prepared));
    item->written = item->partial->written();
  });
  open_.push_back(item);
  ++unfinished_;
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->file_items;
  }
  return item;
}

std::vector<uint8_t> ItemWriters::buffer(size_t size) {
  std::vector<uint8_t> out;
  {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->spare.empty()) {
      out = std::move(shared_->spare.back());
      shared_->spare.pop_back();
    }
  }
  out.resize(size);
  return out;
}

std::shared_ptr<ItemWriters::Chunk> ItemWriters::in_flight(std::vector<uint8_t> bytes) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->bytes_in_flight += bytes.size();
  }
  return std::make_shared<Chunk>(std::move(bytes));
}

void ItemWriters::write(const ItemRef& item, std::vector<uint8_t> bytes) {
  auto chunk = in_flight(std::move(bytes));
  asio::post(item->strand, [item, shared = shared_, chunk] {
    item->write_blocking(item, chunk->bytes);
    Chunk::job_done(shared, chunk);
  });
}

void ItemWriters::finish(const ItemRef& item) {
  std::erase(open_, item);
  Item::after_all_jobs(item, [item, shared = shared_] { Item::complete_blocking(item, shared); });
}

void ItemWriters::receive_whole(uint32_t index, storage::WholeFile file,
                                std::vector<uint8_t> bytes) {
  auto chunk = in_flight(std::move(bytes));
  file.bytes = chunk->bytes;
  group_bytes_ += chunk->bytes.size();
  group_.push_back(Gathered{index, std::move(file), std::move(chunk)});
  ++unfinished_;
  if (group_.size() >= kGroupItems || group_bytes_ >= kGroupBytes) flush_group();
}

void ItemWriters::flush_group() {
  if (group_.empty()) return;
  asio::post(writer_pool(), [shared = shared_, group = std::move(group_)] {
    std::vector<storage::WholeFile> files;
    files.reserve(group.size());
    for (const auto& gathered : group) files.push_back(gathered.file);
    auto outcomes = storage::ReceivePartial::receive_whole_blocking(files);
    files.clear();
    {
      std::lock_guard lock(shared->mutex);
      for (size_t i = 0; i < group.size(); ++i) {
        Chunk::release_locked(*shared, *group[i].chunk);
        shared->finished.push_back(ItemFinished{group[i].index, std::move(outcomes[i])});
      }
    }
    Shared::notify(shared);
  });
  group_.clear();
  group_bytes_ = 0;
}

uint64_t ItemWriters::confirmed(const ItemRef& item) {
  return item->written.load();
}

std::optional<ItemFinished> ItemWriters::next_finished() {
  std::lock_guard lock(shared_->mutex);
  if (shared_->finished.empty()) return std::nullopt;
  ItemFinished out = std::move(shared_->finished.front());
  shared_->finished.pop_front();
  --unfinished_;
  return out;
}

bool ItemWriters::has_finished() const {
  std::lock_guard lock(shared_->mutex);
  return !shared_->finished.empty();
}

bool ItemWriters::has_room_locked() const {
  return shared_->bytes_in_flight < kMaxBytesInFlight && unfinished_ < kMaxItemsInFlight &&
         shared_->file_items < kMaxFileItemsInFlight;
}

asio::awaitable<void> ItemWriters::wait_event() {
  co_await shared_->events.wait_ready();
  while (shared_->events.try_pop()) {
  }
}

asio::awaitable<void> ItemWriters::wait_for_room() {
  bool ready = false;
  while (!ready) {
    {
      std::lock_guard lock(shared_->mutex);
      ready = !shared_->finished.empty() || has_room_locked();
      shared_->consumer_waiting = !ready;
    }
    if (ready) break;
    // The room may well be held by the group still gathering.
    flush_group();
    co_await wait_event();
  }
}

bool ItemWriters::has_room() const {
  std::lock_guard lock(shared_->mutex);
  return has_room_locked();
}

asio::awaitable<void> ItemWriters::settle() {
  flush_group();
  // An item left open got no finish: close its partial file (releasing its lock) as its last job.
  for (auto& item : open_) {
    Item::after_all_jobs(item, [item, shared = shared_] {
      item->partial.reset();
      Shared::report(
          shared,
          ItemFinished{item->index, util::fail("receive ended before the item was complete")});
    });
  }
  open_.clear();
  for (;;) {
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->finished.size() >= unfinished_) co_return;
    }
    co_await wait_event();
  }
}

}  // namespace engine::receive_detail
