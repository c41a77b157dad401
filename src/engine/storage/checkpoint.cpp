/*
 * Saves and reads back the records by which an interrupted receive can pick up a partial file.
 * Saving encodes the record, writes and syncs it with no name or a temporary one, clears the slot,
 * then gives the record the slot's name; this order keeps a half-written record out of the slot.
 * Reading fetches the fixed-size record and lets decode_partial_checkpoint judge it against the
 * item and its partial file. The blocking functions do the work on the calling thread, and the
 * coroutines at the end hand it to rt::run_blocking.
 */
#include "engine/storage/checkpoint.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include <chrono>
#include <cstring>
#include <string>

#include <unistd.h>

#include "fs/safe_fs.h"
#include "util/runtime.h"

namespace engine::storage {

namespace {

uint64_t nanoseconds_since_epoch() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  // A clock set before 1970 gives 0 instead of wrapping round to a huge unsigned number.
  return ns > 0 ? static_cast<uint64_t>(ns) : 0;
}

util::Result<void> write_record(File file, const CheckpointRecord& record) {
  KZ_TRY_VOID(file.write_all(record));
  // Synced before the caller renames it, so the slot's name is not given to a record whose bytes
  // are still on their way to disk.
  KZ_TRY_VOID(file.sync_all());
  return {};
}

// Makes way for a new record under the slot's name: an older record goes, anything else there is
// refused.
util::Result<void> clear_slot(const blocking::DestinationFolder& folder,
                              const std::filesystem::path& slot) {
  KZ_TRY(EntryType type, folder.entry_type(slot));
  switch (type) {
    case EntryType::Missing:
      return {};
    case EntryType::RegularFile:
      return folder.remove_file(slot);
    default:
      return util::fail("refusing unsafe resumable checkpoint: " + display_path(slot));
  }
}

// The slot is empty between the two steps. A process that ends there loses this slot's older
// record, while the other slot keeps its own.
util::Result<void> replace_slot(const blocking::DestinationFolder& folder,
                                const std::filesystem::path& temporary,
                                const std::filesystem::path& slot) {
  KZ_TRY_VOID(clear_slot(folder, slot));
  return folder.commit(temporary, slot);
}

}  // namespace

std::filesystem::path checkpoint_temporary_path(const std::filesystem::path& slot_path) {
  std::filesystem::path temporary = slot_path;
  // Replaces the slot's last extension, so "x.y" becomes "x.tmp-4242-1700" for process 4242 at
  // nanosecond 1700. remove_stale_checkpoint_temporaries parses this form, so the two must change
  // together.
  temporary.replace_extension(".tmp-" + std::to_string(::getpid()) + "-" +
                              std::to_string(nanoseconds_since_epoch()));
  return temporary;
}

namespace blocking {

// Best effort: a folder that cannot be listed ends the loop, and a file that cannot be removed is
// passed over, without the caller hearing of either.
void remove_stale_checkpoint_temporaries(const DestinationFolder& folder,
                                         const PartialFilePaths& paths) {
  // "<partial>.tmp-<process id>-<nanoseconds>", as checkpoint_temporary_path names them.
  const std::string prefix = paths.partial.filename().string() + ".tmp-";
  // The closing dash keeps process 12 from taking "tmp-123-5" for its own. Files of this process
  // are spared because another save may still be writing one.
  const std::string own = prefix + std::to_string(::getpid()) + "-";
  std::error_code error;
  for (std::filesystem::directory_iterator it(paths.partial.parent_path(), error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0 || name.rfind(own, 0) == 0) continue;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const size_t dash = rest.find('-');
    const auto digits = [](std::string_view s) {
      return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Only two non-empty runs of digits around one dash qualify: "4242-1700" does, "4242-17-3" and
    // "-5" do not. Other files that merely share the prefix stay.
    if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) ||
        !digits(rest.substr(dash + 1))) {
      continue;
    }
    (void)folder.remove_file(it->path());
  }
}

util::Result<std::optional<CheckpointRecord>> read_checkpoint_record(
    const DestinationFolder& folder, const std::filesystem::path& slot) {
  auto file = folder.open_existing(slot);
  if (!file) {
    // A slot not written yet is a normal state, so it gives none; other failures to open reach the
    // caller as errors.
    if (has_os_error(file.error(), std::errc::no_such_file_or_directory)) {
      return std::optional<CheckpointRecord>();
    }
    return util::fail(std::move(file.error()));
  }
  KZ_TRY(uint64_t length, file->length());
  if (length != kCheckpointRecordSize) return std::optional<CheckpointRecord>();
  CheckpointRecord record{};
  size_t filled = 0;
  // One read may return fewer bytes than asked for, say 40 and then 16, so reading goes on until
  // the record is full.
  while (filled < record.size()) {
    KZ_TRY(size_t n, file->read_some(std::span<uint8_t>(record).subspan(filled)));
    // The file shrank after its length was read: treat it as the short record it now is.
    if (n == 0) return std::optional<CheckpointRecord>();
    filled += n;
  }
  return std::optional<CheckpointRecord>(record);
}

util::Result<std::optional<uint64_t>> read_partial_checkpoint(
    const DestinationFolder& folder, const std::filesystem::path& slot,
    const std::optional<util::Sha256>& item_sha256, uint64_t item_size, uint64_t partial_length) {
  // Errors from the file pass through, while a record that does not fit the item gives none, the
  // same answer as an empty slot.
  KZ_TRY(std::optional<CheckpointRecord> record, read_checkpoint_record(folder, slot));
  if (!record) return std::optional<uint64_t>();
  return decode_partial_checkpoint(*record, item_size, item_sha256, partial_length);
}

util::Result<std::optional<uint64_t>> read_partial_checkpoint(
    const std::filesystem::path& root, const std::filesystem::path& slot,
    const std::optional<util::Sha256>& item_sha256, uint64_t item_size, uint64_t partial_length) {
  KZ_TRY(DestinationFolder folder, DestinationFolder::of(root, slot));
  return read_partial_checkpoint(folder, slot, item_sha256, item_size, partial_length);
}

// The partial file itself is not touched here. The record vouches for its first `offset` bytes, so
// the caller must have those on disk before calling.
util::Result<void> save_partial_checkpoint(const DestinationFolder& folder,
                                           const PartialFilePaths& paths,
                                           const util::Sha256& item_sha256, uint64_t item_size,
                                           uint64_t offset, int slot_number) {
  CheckpointRecord record = encode_partial_checkpoint(item_size, item_sha256, offset);
  const std::filesystem::path& slot = slot_number == 0 ? paths.meta0 : paths.meta1;
  // Written without a name until it takes the slot's, the record leaves nothing behind when the
  // process ends half-way; a named temporary file only where the file system has no such files.
  KZ_TRY(std::optional<File> unnamed, folder.create_unnamed());
  if (unnamed) {
    KZ_TRY_VOID(unnamed->write_all(record));
    KZ_TRY_VOID(unnamed->sync_all());
    // Cleared only once the new record is complete and synced, so a failed write leaves the older
    // record in the slot.
    KZ_TRY_VOID(clear_slot(folder, slot));
    return folder.link_unnamed(*unnamed, slot);
  }
  std::filesystem::path temporary = checkpoint_temporary_path(slot);
  // A failure here returns at once, as there is no temporary file to remove yet.
  KZ_TRY(File file, folder.create_new(temporary));
  auto saved = write_record(std::move(file), record);
  if (saved) saved = replace_slot(folder, temporary, slot);
  // The result of the removal is dropped so that the caller gets the error that made the save
  // fail.
  if (!saved) (void)folder.remove_file(temporary);
  return saved;
}

util::Result<void> save_partial_checkpoint(const std::filesystem::path& root,
                                           const PartialFilePaths& paths,
                                           const util::Sha256& item_sha256, uint64_t item_size,
                                           uint64_t offset, int slot_number) {
  const std::filesystem::path& slot = slot_number == 0 ? paths.meta0 : paths.meta1;
  KZ_TRY(DestinationFolder folder, DestinationFolder::of(root, slot));
  return save_partial_checkpoint(folder, paths, item_sha256, item_size, offset, slot_number);
}

}  // namespace blocking

asio::awaitable<util::Result<std::optional<uint64_t>>> read_partial_checkpoint(
    std::filesystem::path root, std::filesystem::path slot, util::Sha256 item_sha256,
    uint64_t item_size, uint64_t partial_length) {
  // The lambda captures by reference, which holds because the parameters are taken by value and
  // live in the coroutine's frame until the awaited work is done.
  co_return co_await rt::run_blocking([&] {
    return blocking::read_partial_checkpoint(root, slot, item_sha256, item_size, partial_length);
  });
}

asio::awaitable<util::Result<void>> save_partial_checkpoint(std::filesystem::path root,
                                                            PartialFilePaths paths,
                                                            util::Sha256 item_sha256,
                                                            uint64_t item_size, uint64_t offset,
                                                            int slot) {
  co_return co_await rt::run_blocking([&] {
    return blocking::save_partial_checkpoint(root, paths, item_sha256, item_size, offset, slot);
  });
}

}  // namespace engine::storage
