// The partial file of one received item, from its preparation (resuming from the best checkpoint
// when the sender can continue) through chunk writes with checkpoints to verification and the
// commit under its final name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "engine/storage/checkpoint.h"
#include "engine/storage/file_handle.h"
#include "engine/storage/partial_paths.h"
#include "util/asio.h"
#include "util/encoding.h"
#include "util/error.h"
#include "util/sha256_hasher.h"

namespace engine::storage {

// Data written since the last checkpoint before the next one is taken.
inline constexpr uint64_t kCheckpointStep = uint64_t{1} << 20;

class ReceivePartial {
 public:
  enum class Outcome { Committed, HashMismatch };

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
  // Bytes of the item in the partial file.
  uint64_t written() const { return written_; }
  const PartialFilePaths& paths() const { return paths_; }

  // Appends one chunk; after each mebibyte, and when the item is complete, the data is synced
  // and a checkpoint saved.
  asio::awaitable<util::Result<void>> write(std::span<const uint8_t> chunk);

  // Once every byte is written: a last checkpoint, then either the commit under the destination
  // name (never replacing an entry) or, on a digest mismatch, removal of the partial and its
  // checkpoints. A failed commit keeps the partial and its checkpoints.
  asio::awaitable<util::Result<Outcome>> finish();

  // The blocking forms of the three steps.
  static util::Result<ReceivePartial> prepare_blocking(const std::filesystem::path& root,
                                                       const std::filesystem::path& destination,
                                                       uint64_t size,
                                                       const util::Sha256& expected_sha256,
                                                       bool resume_capable,
                                                       bool defer_initial_checkpoint = false);
  // The checkpoint at 0 that a deferred preparation still owes; nothing when none is due. Must run
  // before the first write.
  util::Result<void> initial_checkpoint_blocking();
  util::Result<void> write_blocking(std::span<const uint8_t> chunk);
  util::Result<Outcome> finish_blocking();

 private:
  ReceivePartial() = default;
  // Reads the checkpoints, picks the resume offset and re-hashes the kept bytes.
  util::Result<void> start(bool partial_existed, bool resume_capable, bool defer_initial);
  util::Result<void> checkpoint(uint64_t offset);

  std::filesystem::path root_;
  std::filesystem::path destination_;
  PartialFilePaths paths_;
  uint64_t size_ = 0;
  util::Sha256 expected_{};
  File file_;
  util::Sha256Hasher hasher_;
  uint64_t resume_offset_ = 0;
  uint64_t written_ = 0;
  uint64_t last_checkpoint_ = 0;
  bool initial_checkpoint_due_ = false;
};

}  // namespace engine::storage
