// Reservations of the destination paths that running receives of this process have chosen, so
// that two batches approved at the same time never pick the same names before either writes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/storage/destination_paths.h"
#include "util/asio.h"
#include "util/error.h"
#include "util/text_set.h"

namespace engine::storage {

// The key of a final path and that of its ".part" path; the keys of its ".part.meta0" and
// ".part.meta1" paths are the latter with those endings, since the endings hold nothing that
// decomposition or lower-casing change, and ".part" before them already decides how everything
// before it is lower-cased. The ".part" key ends in ".part" for the same reason.
struct DestinationKeys {
  std::string own;
  std::string partial;
};
DestinationKeys destination_keys(const std::filesystem::path& path);

// Collision keys held compactly: a batch of 100,000 items holds 400,000 of them. Every key is
// one of four forms of a stem: the stem itself, or the stem followed by ".part", ".part.meta0" or
// ".part.meta1" (the longest of those endings it has); a final path's four keys are the forms of
// one or two stems, nearly always one, since its partial name is its name with ".part" added. So
// one entry per stem, the forms held marked on it, and a look at a final path's four keys is one
// look at its stem. A stem is kept as its folder part (up to its last separator, held once per
// folder) and the rest.
class ReceiveKeySet {
 public:
  // One key.
  void add(std::string_view key);
  // The four keys of a final path.
  void add_destination(const std::filesystem::path& path);
  void add_destination(const DestinationKeys& keys);
  // Room for the keys of `count` final paths.
  void reserve(size_t count);
  bool contains(std::string_view key) const;
  // Whether any of the four keys of a final path is held.
  bool contains_destination(const DestinationKeys& keys) const;
  bool empty() const { return entries_.empty(); }
  // Per final path added, in order: its key, then the keys of ".part", ".part.meta0" and
  // ".part.meta1"; then the single keys.
  std::vector<std::string> keys() const;

 private:
  // A held key: its stem's entry and which form of the stem it is.
  struct Held {
    uint32_t entry = 0;
    uint8_t form = 0;
  };
  struct Destination {
    Held own;
    uint32_t partial = 0;  // the entry whose ".part" forms are the keys of the partial paths
  };
  uint32_t folder_of(std::string_view folder);
  uint32_t add_forms(uint32_t folder, std::string_view stem, uint8_t forms);
  bool holds(std::string_view folder, std::string_view stem, uint8_t forms) const;
  std::string text(uint32_t entry, uint8_t form) const;

  util::TextSet folders_;
  // The index of the folder part (4 bytes) followed by the rest of the stem.
  util::TextSet entries_;
  // Per entry: the forms of its stem that are held.
  std::vector<uint8_t> forms_;
  std::vector<Destination> destinations_;
  std::vector<Held> singles_;
};

// The keys an allocation avoids: those of the running receives (ACTIVE_RECEIVE_PATHS, shared, as
// they were when it was taken) and the ones it adds itself.
class ReservedKeys {
 public:
  ReservedKeys() = default;
  bool contains(std::string_view key) const;
  bool contains_destination(const DestinationKeys& keys) const;
  bool empty() const;
  void reserve(size_t count) { own_.reserve(count); }
  void insert(std::string_view key) { own_.add(key); }
  // The four keys of a final path.
  void insert_destination(const std::filesystem::path& path) { own_.add_destination(path); }
  void insert_destination(const DestinationKeys& keys) { own_.add_destination(keys); }

 private:
  friend ReservedKeys active_receive_paths_snapshot();
  std::vector<std::shared_ptr<const ReceiveKeySet>> held_;
  ReceiveKeySet own_;
};

// The keys of ACTIVE_RECEIVE_PATHS, the process-wide set of reserved collision keys. The leases'
// own key sets are shared, not copied.
ReservedKeys active_receive_paths_snapshot();

// The key of `path`, then the keys of its ".part", ".part.meta0" and ".part.meta1".
std::vector<std::string> receive_path_keys(const std::filesystem::path& path);

// True when the key of `path` or of one of its three partial paths is in `keys`.
bool receive_path_is_reserved(const std::filesystem::path& path, const ReservedKeys& keys);
// The same for the keys of a path, made once for every look at them.
bool receive_keys_are_reserved(const DestinationKeys& path_keys, const ReservedKeys& keys);

// Holds the keys of one batch's final paths and their partial paths in ACTIVE_RECEIVE_PATHS until
// it is dropped.
class ReceivePathLease {
 public:
  ReceivePathLease() = default;
  static ReceivePathLease reserve(const DestinationPaths& final_paths);
  static ReceivePathLease reserve(const std::vector<std::filesystem::path>& final_paths);
  // The same with the keys of the final paths already made, each added by add_destination in the
  // order of the paths: an allocation makes them while it looks at each path.
  static ReceivePathLease reserve(std::shared_ptr<const ReceiveKeySet> final_path_keys);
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
  std::vector<std::string> keys() const;

 private:
  void hold(std::shared_ptr<const ReceiveKeySet> keys);
  void release();
  // In ACTIVE_RECEIVE_PATHS while the lease holds them: the batch's keys, then one set per added
  // path.
  std::vector<std::shared_ptr<const ReceiveKeySet>> sets_;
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
