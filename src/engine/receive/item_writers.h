// The file work of received items, taken off the task that reads the stream. The jobs of one item
// (initial checkpoint, chunk writes with their syncs and checkpoints, verification and commit) run
// strictly one after another on a strand of a pool of their own; different items run side by side,
// so the syncs of many small files share the file system's journal commits and the stream keeps
// flowing while a sync is under way. The bytes and the items in flight are bounded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/storage/receive_partial.h"
#include "util/asio.h"
#include "util/error.h"

namespace engine::receive_detail {

// What the file work of one item ended with.
struct ItemFinished {
  uint32_t index = 0;
  util::Result<storage::ReceivePartial::Outcome> outcome;
};

class ItemWriters {
 public:
  class Item;
  using ItemRef = std::shared_ptr<Item>;

  explicit ItemWriters(asio::any_io_executor ex);
  ItemWriters(const ItemWriters&) = delete;
  ItemWriters& operator=(const ItemWriters&) = delete;
  ~ItemWriters();

  // Hands a prepared partial file over; its deferred initial checkpoint is the item's first job.
  ItemRef start(uint32_t index, storage::ReceivePartial partial);
  // The same for an item of `size` bytes that starts at 0 whatever is found: its preparation
  // (with the initial checkpoint) becomes its first job, so the receiving task does not wait for
  // it. A failed preparation fails the item.
  using Prepare = std::function<util::Result<storage::ReceivePartial>()>;
  ItemRef start(uint32_t index, uint64_t size, Prepare prepare);
  // An item that starts at 0 and whose whole data is at hand (`file` without its bytes, which
  // `bytes` holds). Such items are gathered in groups whose whole file work is one job
  // (storage::ReceivePartial::receive_whole_blocking); a group goes to the pool once it is full,
  // when flush_group() is called, or when the receiving task would wait for room or settle. Its
  // items' ends are reported together, like that of any other item.
  void receive_whole(uint32_t index, storage::WholeFile file, std::vector<uint8_t> bytes);
  // Hands the gathered whole items over now: the receiving task calls it before it waits for
  // the stream, so no item waits for the next group to fill.
  void flush_group();
  // A buffer of `size` bytes for the next chunk, reused from chunks already written.
  std::vector<uint8_t> buffer(size_t size);
  // Queues one chunk of the item's data.
  void write(const ItemRef& item, std::vector<uint8_t> bytes);
  // Queues the last job of the item: verification, then commit or removal. Its end is reported
  // through next_finished().
  void finish(const ItemRef& item);
  // Bytes of the item written to its partial file so far.
  static uint64_t confirmed(const ItemRef& item);

  // An item whose file work has ended, if any.
  std::optional<ItemFinished> next_finished();
  bool has_finished() const;
  // Returns once there is room for another chunk and another item, or an item has finished.
  asio::awaitable<void> wait_for_room();
  // Whether wait_for_room() would return at once for want of nothing but room.
  bool has_room() const;
  // Closes the partial files of items that will get no more data, and waits until the work of
  // every item has ended; the items finished meanwhile stay available from next_finished().
  asio::awaitable<void> settle();
  // Items handed over whose end has not been taken from next_finished() yet.
  size_t unfinished() const { return unfinished_; }

 private:
  struct Shared;
  struct Chunk;
  // A chunk counted in the bytes in flight until its job is done with it.
  std::shared_ptr<Chunk> in_flight(std::vector<uint8_t> bytes);
  // Under the shared mutex.
  bool has_room_locked() const;
  asio::awaitable<void> wait_event();

  struct Gathered {
    uint32_t index = 0;
    storage::WholeFile file;
    std::shared_ptr<Chunk> chunk;
  };

  std::shared_ptr<Shared> shared_;
  std::vector<ItemRef> open_;  // started, not yet finished
  std::vector<Gathered> group_;
  uint64_t group_bytes_ = 0;
  size_t unfinished_ = 0;
};

}  // namespace engine::receive_detail
