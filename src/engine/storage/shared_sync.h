// Syncs shared by the callers that need one at the same time, as a database shares one log flush
// among the commits waiting for it: each `syncfs` of a file system, or `fsync` of a folder, waits
// for the device, so callers that arrive while one is under way wait for the next one together.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "util/error.h"

namespace engine::storage {

class SharedSyncs {
 public:
  // What is synced: a file system's device, or a folder's device and inode.
  using Key = std::pair<uint64_t, uint64_t>;
  using Sync = std::function<util::Result<void>()>;

  // Returns once a sync of `key` that began after this call has ended, with its result. A caller
  // that finds none under way runs `sync` itself; one that arrives while another is under way
  // waits for it to end, and then one of the callers that arrived meanwhile runs the next for all
  // of them: the `sync` of the lowest `rank` among them (the others are not run). Blocking.
  util::Result<void> sync(Key key, uint64_t rank, const Sync& sync);

  // Ranks that grow from call to call, for callers whose syncs reach further back the earlier
  // they began (a `syncfs` reports the write-back errors since its file was opened).
  uint64_t next_rank();

 private:
  struct Waiter {
    uint64_t rank = 0;
    const Sync* sync = nullptr;
    // The result of the sync that covered it, or none: it runs the next round.
    std::promise<std::optional<util::Result<void>>> told;
  };
  using WaiterRef = std::shared_ptr<Waiter>;
  struct State {
    // A round is under way, or its successor has been told to start.
    bool running = false;
    std::vector<WaiterRef> queued;
    size_t callers = 0;
  };

  // Runs one sync for every caller queued now and tells each its result (`me`'s is returned).
  util::Result<void> lead(State& state, const WaiterRef& me);

  std::mutex mutex_;
  std::map<Key, State> states_;
  uint64_t ranks_ = 0;
};

// The process's shared syncs of file systems (`syncfs`) and of folders (`fsync`); every receive
// of the process shares them.
SharedSyncs& file_system_syncs();
SharedSyncs& folder_syncs();

}  // namespace engine::storage
