#include "engine/receive/item_writers.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

#include "util/async_queue.h"

namespace engine::receive_detail {

namespace {

// Enough side by side for the syncs of small files to share journal commits, few enough to keep
// file descriptors and memory small.
constexpr size_t kMaxItemsInFlight = 32;
constexpr uint64_t kMaxBytesInFlight = uint64_t{8} << 20;
constexpr size_t kMaxSpareBuffers = 8;

// Kept apart from the runtime's blocking pool, so a queue of syncs never delays the receiving
// task's own short jobs (preparing the next item). Like the runtime, never destroyed.
asio::thread_pool& writer_pool() {
  static auto* pool = new asio::thread_pool(8);
  return *pool;
}

}  // namespace

struct ItemWriters::Shared {
  explicit Shared(asio::any_io_executor ex) : consumer(ex), events(ex) {}

  // A job has ended: wake the receiving task on its own executor.
  static void notify(const std::shared_ptr<Shared>& shared) {
    asio::post(shared->consumer, [shared] { shared->events.push(0); });
  }

  // An item's file work has ended.
  static void report(const std::shared_ptr<Shared>& shared, ItemFinished done) {
    {
      std::lock_guard lock(shared->mutex);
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
};

class ItemWriters::Item {
 public:
  Item(uint32_t index, storage::ReceivePartial partial)
      : strand(asio::make_strand(writer_pool().get_executor())),
        index(index),
        partial(std::move(partial)) {}

  asio::strand<asio::thread_pool::executor_type> strand;
  const uint32_t index;
  // Touched only by the item's jobs, on its strand.
  std::optional<storage::ReceivePartial> partial;
  std::optional<util::Error> error;
  std::atomic<uint64_t> written{0};
};

ItemWriters::ItemWriters(asio::any_io_executor ex) : shared_(std::make_shared<Shared>(ex)) {}

ItemWriters::~ItemWriters() = default;

ItemWriters::ItemRef ItemWriters::start(uint32_t index, storage::ReceivePartial partial) {
  auto item = std::make_shared<Item>(index, std::move(partial));
  item->written = item->partial->written();
  asio::post(item->strand, [item] {
    auto done = item->partial->initial_checkpoint_blocking();
    if (!done) item->error = std::move(done.error());
  });
  open_.push_back(item);
  ++unfinished_;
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

void ItemWriters::write(const ItemRef& item, std::vector<uint8_t> chunk) {
  const uint64_t n = chunk.size();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->bytes_in_flight += n;
  }
  asio::post(item->strand, [item, shared = shared_, chunk = std::move(chunk)]() mutable {
    if (!item->error) {
      auto written = item->partial->write_blocking(chunk);
      if (written) {
        item->written = item->partial->written();
      } else {
        item->error = std::move(written.error());
      }
    }
    {
      std::lock_guard lock(shared->mutex);
      shared->bytes_in_flight -= chunk.size();
      if (shared->spare.size() < kMaxSpareBuffers) shared->spare.push_back(std::move(chunk));
    }
    Shared::notify(shared);
  });
}

void ItemWriters::finish(const ItemRef& item) {
  std::erase(open_, item);
  asio::post(item->strand, [item, shared = shared_] {
    util::Result<storage::ReceivePartial::Outcome> outcome =
        util::fail("receive ended before the item was complete");
    if (item->error) {
      outcome = util::fail(std::move(*item->error));
    } else {
      outcome = item->partial->finish_blocking();
    }
    item->partial.reset();
    Shared::report(shared, ItemFinished{item->index, std::move(outcome)});
  });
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

bool ItemWriters::has_room() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->bytes_in_flight < kMaxBytesInFlight && unfinished_ < kMaxItemsInFlight;
}

asio::awaitable<void> ItemWriters::wait_event() {
  co_await shared_->events.wait_ready();
  while (shared_->events.try_pop()) {
  }
}

asio::awaitable<void> ItemWriters::wait_for_room() {
  for (;;) {
    {
      std::lock_guard lock(shared_->mutex);
      if (!shared_->finished.empty()) co_return;
    }
    if (has_room()) co_return;
    co_await wait_event();
  }
}

asio::awaitable<void> ItemWriters::settle() {
  // An item left open got no finish: close its partial file (releasing its lock) as its last job.
  for (auto& item : open_) {
    asio::post(item->strand, [item, shared = shared_] {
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
