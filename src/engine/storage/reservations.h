// Reservations of the destination paths that running receives of this process have chosen, so
// that two batches approved at the same time never pick the same names before either writes.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "util/asio.h"
#include "util/error.h"

namespace engine::storage {

using ReservedKeys = std::unordered_set<std::string>;

// A copy of ACTIVE_RECEIVE_PATHS, the process-wide set of reserved collision keys.
ReservedKeys active_receive_paths_snapshot();

// The key of `path`, then the keys of its ".part", ".part.meta0" and ".part.meta1".
std::vector<std::string> receive_path_keys(const std::filesystem::path& path);

// True when the key of `path` or of one of its three partial paths is in `keys`.
bool receive_path_is_reserved(const std::filesystem::path& path, const ReservedKeys& keys);

// Holds the keys of one batch's final paths and their partial paths in ACTIVE_RECEIVE_PATHS until
// it is dropped.
class ReceivePathLease {
 public:
  ReceivePathLease() = default;
  static ReceivePathLease reserve(const std::vector<std::filesystem::path>& final_paths);
  ~ReceivePathLease();
  ReceivePathLease(ReceivePathLease&& other) noexcept;
  ReceivePathLease& operator=(ReceivePathLease&& other) noexcept;
  ReceivePathLease(const ReceivePathLease&) = delete;
  ReceivePathLease& operator=(const ReceivePathLease&) = delete;

  // Reserves one more final path and its partial paths for the same batch, when an item has to
  // move to another name; the caller holds RECEIVE_ALLOCATION_LOCK and chose a name that no lease
  // holds.
  void add(const std::filesystem::path& final_path);

  // Per final path: its key, then the keys of ".part", ".part.meta0" and ".part.meta1".
  const std::vector<std::string>& keys() const { return keys_; }

 private:
  explicit ReceivePathLease(std::vector<std::string> keys) : keys_(std::move(keys)) {}
  void release();
  std::vector<std::string> keys_;
};

// Ownership of RECEIVE_ALLOCATION_LOCK, released when dropped.
class ReceiveAllocationGuard {
 public:
  ReceiveAllocationGuard() = default;
  ~ReceiveAllocationGuard();
  ReceiveAllocationGuard(ReceiveAllocationGuard&& other) noexcept;
  ReceiveAllocationGuard& operator=(ReceiveAllocationGuard&& other) noexcept;
  ReceiveAllocationGuard(const ReceiveAllocationGuard&) = delete;
  ReceiveAllocationGuard& operator=(const ReceiveAllocationGuard&) = delete;

 private:
  friend asio::awaitable<util::Result<ReceiveAllocationGuard>> lock_receive_allocation();
  explicit ReceiveAllocationGuard(bool held) : held_(held) {}
  void unlock();
  bool held_ = false;
};

// Waits (suspending the task, not the thread) for RECEIVE_ALLOCATION_LOCK, the process-wide lock
// held around one batch's allocation and reservation. Fails only when the wait is cancelled.
asio::awaitable<util::Result<ReceiveAllocationGuard>> lock_receive_allocation();

}  // namespace engine::storage
