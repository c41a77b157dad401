// The partial file of one received item, from its preparation (resuming from the best checkpoint
// when the sender can continue) through chunk writes with checkpoints to verification and the
// commit under its final name.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "engine/storage/checkpoint.h"
#include "engine/storage/partial_paths.h"
#include "fs/file_handle.h"
#include "util/asio.h"
#include "util/encoding.h"
#include "util/error.h"
#include "util/sha256_hasher.h"

namespace engine::storage {

// Data written since the last checkpoint before the next one may be taken.
inline constexpr uint64_t kCheckpointStep = uint64_t{1} << 20;
// Past the first few mebibytes a checkpoint waits for an eighth of what the item already holds,
// up to this much: each one costs a full sync, and on a fast link a sync per mebibyte holds the
// whole transfer back, while a crash still loses at most an eighth of the work done.
inline constexpr uint64_t kCheckpointMaxStep = uint64_t{64} << 20;
// However slow the data comes, a checkpoint is taken once this long has passed since the last
// one and at least kCheckpointStep has been written.
inline constexpr std::chrono::milliseconds kCheckpointInterval{1000};
// Written data is handed to the device in pieces of this size as it comes, so the sync of a
// checkpoint finds little left to write and the item's writes do not stall behind it.
inline constexpr uint64_t kWritebackStep = uint64_t{8} << 20;

// What the partial names of one destination hold, seen from one item.
struct PartialOnDisk {
  // Something is there that no checkpoint vouches for as this item's: the partial file of another
  // item (an interrupted transfer of a different file under the same name), a partial file whose
  // checkpoints are damaged, or checkpoints without their partial file. A preparation would refuse
  // it.
  bool foreign = false;
  // The bytes of the item that its best checkpoint vouches for, which a resume keeps.
  uint64_t kept = 0;
};

// A checkpoint that is due: the offset it records and the slot it goes to. The slots are used in
// turn, so a save that is cut off halfway still leaves the one before it.
struct DueCheckpoint {
  uint64_t offset = 0;
  int slot = 0;
};

// An item that starts at 0 with its whole body at hand, to be received into `destination` below
// `root` (see ReceivePartial::receive_whole_blocking).
struct WholeFile {
  std::filesystem::path root;
  std::filesystem::path destination;
  util::Sha256 expected{};
  std::span<const uint8_t> bytes;
};

class ReceivePartial {
 public:
  enum class Outcome { Committed, HashMismatch };

  // Receives a group of whole items in one step, each verified first. Every file is written with
  // no name at all, so an interruption at any moment leaves nothing behind to resume or to clear
  // away, and needs no checkpoint; the group's data is synced together, then each file gets its
  // final name (never replacing an entry) and each folder is synced once. Those syncs are shared
  // with the groups that sync the same file system or folder at the same time, and each began
  // after the group's writes, or names, were done. Where the file system cannot make files without
  // a name, an item goes through a partial file as a single one would. One outcome per item, in
  // order.
  static std::vector<util::Result<Outcome>> receive_whole_blocking(
      std::span<const WholeFile> files);

  // Creates the destination's folders, opens and locks the partial file, picks the resume offset
  // (the best valid checkpoint when `resume_capable`, else 0), cuts the file there and re-hashes
  // the kept bytes. Unless it resumes from a valid checkpoint it then syncs the file and saves a
  // checkpoint at 0; with `defer_initial_checkpoint` that is left to initial_checkpoint_blocking(),
  // so the resume offset can be known before the syncs are done.
  static asio::awaitable<util::Result<ReceivePartial>> prepare(
      std::filesystem::path root, std::filesystem::path destination, uint64_t size,
      util::Sha256 expected_sha256, bool resume_capable, bool defer_initial_checkpoint = false);

  ReceivePartial(ReceivePartial&&) noexcept = default;
  ReceivePartial& operator=(ReceivePartial&&) noexcept = default;

  // Where the sender has to continue.
  uint64_t resume_offset() const { return resume_offset_; }
  uint64_t size() const { return size_; }
  // How long a checkpoint may wait once kCheckpointStep is written; kCheckpointInterval unless
  // set.
  void set_checkpoint_interval(std::chrono::steady_clock::duration interval) {
    checkpoint_interval_ = interval;
  }
  // Bytes of the item in the partial file.
  uint64_t written() const { return written_; }
  const PartialFilePaths& paths() const { return paths_; }

  // Appends one chunk; when a checkpoint is due (see kCheckpointStep), and when the item is
  // complete, the data is synced and a checkpoint saved.
  asio::awaitable<util::Result<void>> write(std::span<const uint8_t> chunk);

  // Once every byte is written: a last checkpoint, then either the commit under the destination
  // name (never replacing an entry) or, on a digest mismatch, removal of the partial and its
  // checkpoints. A failed commit keeps the partial and its checkpoints.
  asio::awaitable<util::Result<Outcome>> finish();

  // One whole, verified item of a group on a file system that cannot make files without a name:
  // written into its partial file, synced and committed, without checkpoints.
  static util::Result<Outcome> receive_whole_named_blocking(
      const blocking::DestinationFolder& folder, const WholeFile& f);

  // The blocking forms of the three steps.
  static util::Result<ReceivePartial> prepare_blocking(const std::filesystem::path& root,
                                                       const std::filesystem::path& destination,
                                                       uint64_t size,
                                                       const util::Sha256& expected_sha256,
                                                       bool resume_capable,
                                                       bool defer_initial_checkpoint = false);
  // Per destination below `root`, in order: true when neither its partial file nor either of its
  // checkpoints exists, so its preparation can only start at 0 whatever the item's digest. An
  // unsafe or unreadable path counts as false: the preparation itself then reports it. Each run
  // of destinations in one folder resolves that folder once.
  static std::vector<bool> nothing_to_resume_blocking(
      const std::filesystem::path& root, std::span<const std::filesystem::path> destinations);
  // Looks at the partial file and checkpoints of `destination` for an item of `size` and, when
  // known, `sha256`; without the digest a checkpoint for the same size counts as the item's. An
  // entry that cannot be read as a partial file or checkpoint counts as foreign.
  static util::Result<PartialOnDisk> inspect_blocking(const std::filesystem::path& root,
                                                      const std::filesystem::path& destination,
                                                      uint64_t size,
                                                      const std::optional<util::Sha256>& sha256);
  // Removes the checkpoints that the commit of the file now at `destination` left behind: a
  // receiver that ended between renaming the partial file and removing its checkpoints. Only a
  // slot whose record names that file's own size and SHA-256 goes, and only while no partial file
  // is there: without one, no receive can be using the slots, and such a record vouches for nothing
  // but the file already delivered. Anything else stays as it is; failures are ignored. The caller
  // holds the name against the other receives of the process (its reservation, or the allocation
  // lock while it is not reserved by anyone).
  static void clear_committed_checkpoints_blocking(const std::filesystem::path& root,
                                                   const std::filesystem::path& destination);
  // The checkpoint at 0 that a deferred preparation still owes; nothing when none is due. Must run
  // before the first write.
  util::Result<void> initial_checkpoint_blocking();
  util::Result<void> write_blocking(std::span<const uint8_t> chunk);
  util::Result<Outcome> finish_blocking();

  // Hands the digest of the item's bytes (already holding a resumed prefix) over to the caller,
  // so hashing can run beside the writes: the caller feeds it every chunk it writes and passes
  // the resulting digest to finish_blocking.
  util::Sha256Hasher take_hasher();
  util::Result<Outcome> finish_blocking(const util::Sha256& digest);
  // For an item whose whole body was written (write_only_blocking) in the job that commits it:
  // the data is synced and committed without first recording its full length. Until the commit
  // the record at 0 stands, so an interruption in between only means receiving the item anew.
  util::Result<Outcome> finish_whole_blocking();

  // For a caller that syncs beside the writes: write_only_blocking appends a chunk without its
  // checkpoint; take_due_checkpoint then names the offset and slot of a checkpoint that is due (and
  // counts it as taken), which sync_and_save_checkpoint_blocking records. That one touches nothing
  // the writes change, so it may run on another thread while later chunks are written, but it has
  // to end before finish_blocking, and checkpoints have to be saved in the order they were taken.
  util::Result<void> write_only_blocking(std::span<const uint8_t> chunk);
  std::optional<DueCheckpoint> take_due_checkpoint();
  util::Result<void> sync_and_save_checkpoint_blocking(const DueCheckpoint& checkpoint) const;

 private:
  ReceivePartial() = default;
  // Reads the checkpoints, picks the resume offset and re-hashes the kept bytes.
  util::Result<void> start(const blocking::DestinationFolder& folder, bool partial_existed,
                           bool resume_capable, bool defer_initial);
  // The same steps inside a step that already holds the item's folder (none: resolve it).
  util::Result<void> initial_checkpoint_blocking(const blocking::DestinationFolder* held);
  util::Result<void> sync_and_save_checkpoint_blocking(
      const DueCheckpoint& checkpoint, const blocking::DestinationFolder* held) const;
  util::Result<void> check_complete() const;
  // Commits a complete, synced and recorded item, or removes it on a digest mismatch.
  util::Result<Outcome> commit_or_remove(const util::Sha256& digest);
  // The slot of the next checkpoint; the one after it takes the other slot.
  int claim_slot();

  std::filesystem::path root_;
  std::filesystem::path destination_;
  PartialFilePaths paths_;
  uint64_t size_ = 0;
  util::Sha256 expected_{};
  File file_;
  util::Sha256Hasher hasher_;
  bool hasher_taken_ = false;
  uint64_t writeback_from_ = 0;
  uint64_t resume_offset_ = 0;
  uint64_t written_ = 0;
  uint64_t last_checkpoint_ = 0;
  std::chrono::steady_clock::time_point last_checkpoint_time_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration checkpoint_interval_ = kCheckpointInterval;
  bool initial_checkpoint_due_ = false;
  int next_slot_ = 0;
};

}  // namespace engine::storage
