#include "engine/storage/receive_partial.h"

#include <sys/file.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "engine/storage/shared_sync.h"
#include "fs/fs_traits.h"
#include "fs/safe_fs.h"
#include "util/runtime.h"

namespace engine::storage {

namespace fs = std::filesystem;

namespace {

constexpr size_t kRehashBlock = 256 * 1024;

util::Result<void> rehash_prefix(File& file, uint64_t length, util::Sha256Hasher& hasher) {
  KZ_TRY_VOID(file.seek(0));
  // Most items start afresh: no buffer of a quarter MiB for nothing.
  if (length == 0) return {};
  std::vector<uint8_t> buffer(kRehashBlock);
  uint64_t done = 0;
  while (done < length) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), length - done));
    KZ_TRY(size_t n, file.read_some(std::span<uint8_t>(buffer.data(), want)));
    if (n == 0) return util::fail("resumable partial ended before its checkpoint");
    hasher.update(std::span<const uint8_t>(buffer.data(), n));
    done += n;
  }
  return {};
}

// An error that is only the system's text ("No space left on device") gets the path it is about;
// the link-safe operations' own messages already name theirs.
util::Error about(util::Error error, std::string_view action, const fs::path& path) {
  if (error.frames().empty() || !error.frames().front().os_error) return error;
  return std::move(error).context(std::string(action) + " " + display_path(path));
}

}  // namespace

util::Result<ReceivePartial> ReceivePartial::prepare_blocking(
    const fs::path& root, const fs::path& destination, uint64_t size,
    const util::Sha256& expected_sha256, bool resume_capable, bool defer_initial_checkpoint) {
  ReceivePartial p;
  p.root_ = root;
  p.destination_ = destination;
  p.size_ = size;
  p.expected_ = expected_sha256;
  p.paths_ = partial_file_paths(destination);

  if (auto made = blocking::create_destination_directories_safely(root, destination.parent_path());
      !made) {
    return util::fail(about(std::move(made.error()), "create folder", destination.parent_path()));
  }
  // The partial file and its checkpoints share the destination's folder: resolved once for the
  // whole preparation.
  KZ_TRY(auto folder, blocking::DestinationFolder::of(root, p.paths_.partial));
  KZ_TRY(bool partial_existed, folder.entry_exists(p.paths_.partial));
  if (!partial_existed) {
    // Checkpoints without their partial file describe data that is gone; never reuse or replace
    // them.
    for (const auto* slot : {&p.paths_.meta0, &p.paths_.meta1}) {
      KZ_TRY(bool slot_exists, folder.entry_exists(*slot));
      if (slot_exists) {
        return util::fail("partial checkpoint already exists; refusing to overwrite " +
                          display_path(*slot));
      }
    }
  }
  auto opened = folder.open_partial(p.paths_.partial);
  if (!opened) {
    return util::fail(std::move(opened.error())
                          .context("open resumable partial " + display_path(p.paths_.partial)));
  }
  p.file_ = std::move(*opened);
  auto ready = p.start(folder, partial_existed, resume_capable, defer_initial_checkpoint);
  if (!ready) {
    // A partial file this preparation created holds nothing and has no checkpoint; left behind
    // it would block the destination for every later attempt.
    auto length = p.file_.length();
    if (!partial_existed && length && *length == 0) {
      (void)folder.remove_file(p.paths_.partial);
    }
    return util::fail(std::move(ready.error()));
  }
  return p;
}

namespace {

bool nothing_to_resume_in(const blocking::DestinationFolder& folder,
                          const PartialFilePaths& paths) {
  for (const auto* path : {&paths.partial, &paths.meta0, &paths.meta1}) {
    auto exists = folder.entry_exists(*path);
    if (!exists || *exists) return false;
  }
  return true;
}

}  // namespace

std::vector<bool> ReceivePartial::nothing_to_resume_blocking(
    const fs::path& root, std::span<const fs::path> destinations) {
  std::vector<bool> out;
  out.reserve(destinations.size());
  std::optional<util::Result<blocking::DestinationFolder>> folder;
  fs::path folder_path;
  for (const fs::path& destination : destinations) {
    const PartialFilePaths paths = partial_file_paths(destination);
    if (!folder || paths.partial.parent_path() != folder_path) {
      folder_path = paths.partial.parent_path();
      folder.emplace(blocking::DestinationFolder::of(root, paths.partial));
    }
    out.push_back(*folder && nothing_to_resume_in(**folder, paths));
  }
  return out;
}

void ReceivePartial::clear_committed_checkpoints_blocking(const fs::path& root,
                                                          const fs::path& destination) {
  const PartialFilePaths paths = partial_file_paths(destination);
  auto folder = blocking::DestinationFolder::of(root, paths.partial);
  if (!folder) return;
  const fs::path* slots[2] = {&paths.meta0, &paths.meta1};
  std::optional<CheckpointRecord> records[2];
  for (int slot = 0; slot < 2; ++slot) {
    auto record = blocking::read_checkpoint_record(*folder, *slots[slot]);
    if (record) records[slot] = *record;
  }
  if (!records[0] && !records[1]) return;
  // A partial file means a receive of this name that is running, or that was interrupted and may
  // resume: its slots are its own.
  auto partial = folder->entry_exists(paths.partial);
  if (!partial || *partial) return;
  // Both slots of one item name the same file: it is read once.
  std::optional<std::pair<CheckpointItem, bool>> looked;
  for (int slot = 0; slot < 2; ++slot) {
    if (!records[slot]) continue;
    auto item = partial_checkpoint_item(*records[slot]);
    if (!item) continue;
    if (!looked || looked->first.size != item->size || looked->first.sha256 != item->sha256) {
      looked.emplace(
          *item, blocking::destination_file_matches(root, destination, item->sha256, item->size));
    }
    if (looked->second) (void)folder->remove_file(*slots[slot]);
  }
}

util::Result<PartialOnDisk> ReceivePartial::inspect_blocking(
    const fs::path& root, const fs::path& destination, uint64_t size,
    const std::optional<util::Sha256>& sha256) {
  const PartialFilePaths paths = partial_file_paths(destination);
  const PartialOnDisk foreign{true, 0};
  KZ_TRY(auto folder, blocking::DestinationFolder::of(root, paths.partial));
  KZ_TRY(bool partial_exists, folder.entry_exists(paths.partial));
  if (!partial_exists) {
    for (const auto* slot : {&paths.meta0, &paths.meta1}) {
      KZ_TRY(bool slot_exists, folder.entry_exists(*slot));
      if (slot_exists) return foreign;
    }
    return PartialOnDisk{};
  }
  auto file = folder.open_existing(paths.partial);
  if (!file) return foreign;
  auto length = file->length();
  if (!length) return foreign;
  if (*length == 0) {
    // A receiver that ended before its item's first checkpoint leaves an empty partial file with
    // no record: it holds nothing of anyone's, so the item starts it again from 0 instead of
    // taking another name and leaving it behind for good. One that a running receive holds (its
    // lock) is that receive's own.
    bool any_slot = false;
    for (const auto* slot : {&paths.meta0, &paths.meta1}) {
      KZ_TRY(bool slot_exists, folder.entry_exists(*slot));
      any_slot = any_slot || slot_exists;
    }
    if (!any_slot && ::flock(file->fd(), LOCK_SH | LOCK_NB) == 0) return PartialOnDisk{};
  }
  auto slot0 = blocking::read_partial_checkpoint(folder, paths.meta0, sha256, size, *length);
  auto slot1 = blocking::read_partial_checkpoint(folder, paths.meta1, sha256, size, *length);
  if (!slot0 || !slot1 || (!*slot0 && !*slot1)) return foreign;
  return PartialOnDisk{false, select_resume_checkpoint(*slot0, *slot1)};
}

util::Result<void> ReceivePartial::start(const blocking::DestinationFolder& folder,
                                         bool partial_existed, bool resume_capable,
                                         bool defer_initial) {
  KZ_TRY(uint64_t length, file_.length());
  KZ_TRY(auto slot0,
         blocking::read_partial_checkpoint(folder, paths_.meta0, expected_, size_, length));
  KZ_TRY(auto slot1,
         blocking::read_partial_checkpoint(folder, paths_.meta1, expected_, size_, length));
  const bool any_valid = slot0.has_value() || slot1.has_value();
  if (partial_existed && !any_valid && length > 0) {
    return util::fail("partial exists without a matching checkpoint; refusing to overwrite " +
                      display_path(paths_.partial));
  }
  if (partial_existed) blocking::remove_stale_checkpoint_temporaries(folder, paths_);
  resume_offset_ = resume_capable ? select_resume_checkpoint(slot0, slot1) : 0;
  KZ_TRY_VOID(file_.set_length(resume_offset_));
  KZ_TRY_VOID(rehash_prefix(file_, resume_offset_, hasher_));
  KZ_TRY_VOID(file_.seek(resume_offset_));
  written_ = resume_offset_;
  writeback_from_ = resume_offset_;
  last_checkpoint_ = resume_offset_;
  initial_checkpoint_due_ = !(resume_capable && any_valid);
  // A fresh start records 0 in slot 0 first; a resume keeps the record it resumed from.
  next_slot_ = initial_checkpoint_due_ ? 0 : slot_after_resume(slot0, slot1);
  if (!defer_initial) return initial_checkpoint_blocking(&folder);
  return {};
}

util::Result<void> ReceivePartial::initial_checkpoint_blocking() {
  return initial_checkpoint_blocking(nullptr);
}

util::Result<void> ReceivePartial::initial_checkpoint_blocking(
    const blocking::DestinationFolder* held) {
  if (!initial_checkpoint_due_) return {};
  KZ_TRY_VOID(sync_and_save_checkpoint_blocking(DueCheckpoint{0, claim_slot()}, held));
  initial_checkpoint_due_ = false;
  return {};
}

int ReceivePartial::claim_slot() {
  const int slot = next_slot_;
  next_slot_ = 1 - slot;
  return slot;
}

util::Result<void> ReceivePartial::sync_and_save_checkpoint_blocking(
    const DueCheckpoint& checkpoint) const {
  return sync_and_save_checkpoint_blocking(checkpoint, nullptr);
}

util::Result<void> ReceivePartial::sync_and_save_checkpoint_blocking(
    const DueCheckpoint& checkpoint, const blocking::DestinationFolder* held) const {
  // A record never claims more than what is already on the device; one at 0 claims nothing.
  util::Result<void> saved;
  if (checkpoint.offset > 0) saved = file_.sync_data();
  if (saved) {
    saved = held ? blocking::save_partial_checkpoint(*held, paths_, expected_, size_,
                                                     checkpoint.offset, checkpoint.slot)
                 : blocking::save_partial_checkpoint(root_, paths_, expected_, size_,
                                                     checkpoint.offset, checkpoint.slot);
  }
  if (!saved) {
    return util::fail(about(std::move(saved.error()), "checkpoint", paths_.partial));
  }
  return {};
}

std::optional<DueCheckpoint> ReceivePartial::take_due_checkpoint() {
  const uint64_t since = written_ > last_checkpoint_ ? written_ - last_checkpoint_ : 0;
  const auto now = std::chrono::steady_clock::now();
  bool due = written_ == size_ && last_checkpoint_ != size_;
  if (!due && since >= kCheckpointStep) {
    const uint64_t step = std::clamp(written_ / 8, kCheckpointStep, kCheckpointMaxStep);
    due = since >= step || now - last_checkpoint_time_ >= checkpoint_interval_;
  }
  if (!due) return std::nullopt;
  last_checkpoint_ = written_;
  last_checkpoint_time_ = now;
  return DueCheckpoint{written_, claim_slot()};
}

util::Result<void> ReceivePartial::write_only_blocking(std::span<const uint8_t> chunk) {
  if (chunk.size() > size_ - written_) {
    return util::fail("received more bytes than the item's size for " + display_path(destination_));
  }
  KZ_TRY_VOID(initial_checkpoint_blocking());
  if (auto written = file_.write_all(chunk); !written) {
    return util::fail(about(std::move(written.error()), "write", paths_.partial));
  }
  if (!hasher_taken_) hasher_.update(chunk);
  written_ += chunk.size();
  if (written_ - writeback_from_ >= kWritebackStep) {
    file_.start_writeback(writeback_from_, written_ - writeback_from_);
    writeback_from_ = written_;
  }
  return {};
}

util::Result<void> ReceivePartial::write_blocking(std::span<const uint8_t> chunk) {
  KZ_TRY_VOID(write_only_blocking(chunk));
  if (auto due = take_due_checkpoint()) KZ_TRY_VOID(sync_and_save_checkpoint_blocking(*due));
  return {};
}

util::Sha256Hasher ReceivePartial::take_hasher() {
  hasher_taken_ = true;
  return std::move(hasher_);
}

util::Result<void> ReceivePartial::check_complete() const {
  if (written_ != size_) {
    return util::fail("partial finished before its item was complete: " +
                      display_path(destination_));
  }
  return {};
}

util::Result<ReceivePartial::Outcome> ReceivePartial::finish_blocking() {
  // Checked before the digest is taken: taking it starts the hash over.
  KZ_TRY_VOID(check_complete());
  return finish_blocking(hasher_.finish());
}

util::Result<ReceivePartial::Outcome> ReceivePartial::finish_blocking(const util::Sha256& digest) {
  KZ_TRY_VOID(check_complete());
  KZ_TRY_VOID(initial_checkpoint_blocking());
  // The write that completed the item (or the preparation, for an empty or complete one) has
  // already synced it and recorded the full size; a second identical record would add nothing.
  if (auto due = take_due_checkpoint()) KZ_TRY_VOID(sync_and_save_checkpoint_blocking(*due));
  return commit_or_remove(digest);
}

util::Result<ReceivePartial::Outcome> ReceivePartial::finish_whole_blocking() {
  KZ_TRY_VOID(check_complete());
  KZ_TRY_VOID(initial_checkpoint_blocking());
  if (auto synced = file_.sync_data(); !synced) {
    return util::fail(about(std::move(synced.error()), "sync", paths_.partial));
  }
  return commit_or_remove(hasher_.finish());
}

util::Result<ReceivePartial::Outcome> ReceivePartial::commit_or_remove(const util::Sha256& digest) {
  file_.close();
  if (digest != expected_) {
    if (auto folder = blocking::DestinationFolder::of(root_, paths_.partial)) {
      for (const auto* path : {&paths_.partial, &paths_.meta0, &paths_.meta1}) {
        (void)folder->remove_file(*path);
      }
    }
    return Outcome::HashMismatch;
  }
  // The commit resolves the folder anew: one swapped for a link since the last step is refused.
  std::optional<blocking::DestinationFolder> folder;
  auto committed = [&]() -> util::Result<void> {
    KZ_TRY(auto resolved, blocking::DestinationFolder::of(root_, destination_));
    folder.emplace(std::move(resolved));
    return folder->commit(paths_.partial, destination_);
  }();
  if (!committed) {
    // A final name the file system refuses is refused to every later attempt too: its partial
    // file, often under a hidden name, would only stay behind.
    const auto os = committed.error().os_error();
    if (folder && os && os->default_error_condition().category() == std::generic_category() &&
        refuses_the_name(os->default_error_condition().value())) {
      for (const auto* path : {&paths_.partial, &paths_.meta0, &paths_.meta1}) {
        (void)folder->remove_file(*path);
      }
    }
    return util::fail(
        std::move(committed.error()).context("commit verified file " + display_path(destination_)));
  }
  for (const auto* path : {&paths_.meta0, &paths_.meta1}) {
    (void)folder->remove_file(*path);
  }
  return Outcome::Committed;
}

namespace {

// The folders a group of whole items lands in, each created and resolved once for the group.
class GroupFolders {
 public:
  util::Result<const blocking::DestinationFolder*> of(const fs::path& root,
                                                      const fs::path& destination, bool create) {
    const fs::path parent = destination.parent_path();
    for (auto& known : known_) {
      if (known.root == root && known.parent == parent) return &known.folder;
    }
    if (create) {
      if (auto made = blocking::create_destination_directories_safely(root, parent); !made) {
        return util::fail(about(std::move(made.error()), "create folder", parent));
      }
    }
    KZ_TRY(auto folder, blocking::DestinationFolder::of(root, destination));
    known_.push_back(Known{root, parent, std::move(folder)});
    return &known_.back().folder;
  }
  template <typename F>
  void each(F&& f) const {
    for (const auto& known : known_) f(known.folder);
  }
  size_t count() const { return known_.size(); }

 private:
  struct Known {
    fs::path root;
    fs::path parent;
    blocking::DestinationFolder folder;
  };
  std::deque<Known> known_;  // stable addresses
};

// Groups of at least this many files are synced with one sync of their file system.
constexpr size_t kSyncFileSystemFrom = 2;

// The file systems a group's files go to, each with the group's first file opened there and a
// rank from file_system_syncs() taken right after that opening, before any of the group's files
// was written there.
class GroupFileSystems {
 public:
  // Called with each file of the group right after it was opened, before it is written; a
  // folder's files are all on its file system, so only the first file of each folder is looked
  // at.
  void opened(const blocking::DestinationFolder* folder, const File& file, size_t index) {
    if (std::ranges::find(folders_, folder) != folders_.end()) return;
    folders_.push_back(folder);
    auto device = file.device();
    if (!device) {
      unknown_ = true;
      return;
    }
    if (std::ranges::find(known_, *device, &Known::device) != known_.end()) return;
    known_.push_back(Known{*device, file_system_syncs().next_rank(), index});
  }

  // One sync of each file system the written files are on: it waits for the device once, where a
  // sync per file waits once per file (on ext4 a journal commit, or at least a cache flush, each).
  // The groups that need one while another is under way share the next (file_system_syncs()),
  // whose `syncfs` runs on the first file of the group of the lowest rank: that file was opened
  // before its rank was taken, so before every other group of the round took its own rank and
  // wrote its files, and a write-back error of any of the round's files since shows there. False
  // when that cannot be relied on; the caller then syncs each file.
  bool sync_blocking(const std::vector<std::optional<File>>& written) const {
    if (unknown_ || std::ranges::count_if(written, [](const auto& f) { return f.has_value(); }) <
                        static_cast<std::ptrdiff_t>(kSyncFileSystemFrom)) {
      return false;
    }
    for (const Known& known : known_) {
      // Without the file opened first there, nothing tells the write-back errors of the rest.
      if (!written[known.first]) return false;
      const File& first = *written[known.first];
      auto done = file_system_syncs().sync({known.device, 0}, known.rank,
                                           [&first] { return first.sync_file_system(); });
      if (!done) return false;
    }
    return true;
  }

 private:
  struct Known {
    uint64_t device = 0;
    uint64_t rank = 0;
    size_t first = 0;  // index of the written file opened first there
  };
  std::vector<const blocking::DestinationFolder*> folders_;
  std::vector<Known> known_;
  bool unknown_ = false;
};

// The data of a group's written files on the device before any of them gets its name. A file
// whose sync fails is dropped with its error.
void sync_group_blocking(std::span<const WholeFile> files,
                         std::vector<std::optional<File>>& written, const GroupFileSystems& systems,
                         std::vector<util::Result<ReceivePartial::Outcome>>& out) {
  if (systems.sync_blocking(written)) return;
  // One file at a time, but writing every one out starts at once, so the syncs that follow wait
  // for the device about once rather than once per item.
  for (auto& file : written) {
    if (file) file->start_writeback(0, 0);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (!written[i]) continue;
    if (auto synced = written[i]->sync_data(); !synced) {
      out[i] = util::fail(about(std::move(synced.error()), "sync", files[i].destination));
      written[i].reset();
    }
  }
}

}  // namespace

util::Result<ReceivePartial::Outcome> ReceivePartial::receive_whole_named_blocking(
    const blocking::DestinationFolder& folder, const WholeFile& f) {
  const PartialFilePaths paths = partial_file_paths(f.destination);
  // The item is whole and verified before its first byte is written, so its partial file needs no
  // checkpoint: it is synced and takes its final name at once. Each entry costs a walk of its
  // folder on the file systems that come here (FAT keeps no index of names), so the entries made
  // for the item are this one and its final name's. A partial file already there is an earlier
  // attempt's: the item then goes the way of one that may resume.
  auto created = folder.create_new(paths.partial);
  if (!created && has_os_error(created.error(), std::errc::file_exists)) {
    KZ_TRY(auto partial,
           prepare_blocking(f.root, f.destination, f.bytes.size(), f.expected, false));
    KZ_TRY_VOID(partial.write_only_blocking(f.bytes));
    return partial.finish_whole_blocking();
  }
  if (!created) {
    return util::fail(std::move(created.error())
                          .context("open resumable partial " + display_path(paths.partial)));
  }
  File file = std::move(*created);
  auto written = [&]() -> util::Result<void> {
    if (auto done = file.write_all(f.bytes); !done) {
      return util::fail(about(std::move(done.error()), "write", paths.partial));
    }
    if (auto synced = file.sync_data(); !synced) {
      return util::fail(about(std::move(synced.error()), "sync", paths.partial));
    }
    return {};
  }();
  file.close();
  if (!written) {
    // Nothing of it is worth keeping: the item comes whole again next time.
    (void)folder.remove_file(paths.partial);
    return util::fail(std::move(written.error()));
  }
  if (auto committed = folder.commit(paths.partial, f.destination); !committed) {
    // Nor after a commit the final name refused: nothing would ever take the file up again.
    (void)folder.remove_file(paths.partial);
    return util::fail(std::move(committed.error())
                          .context("commit verified file " + display_path(f.destination)));
  }
  return Outcome::Committed;
}

std::vector<util::Result<ReceivePartial::Outcome>> ReceivePartial::receive_whole_blocking(
    std::span<const WholeFile> files) {
  std::vector<util::Result<Outcome>> out(files.size(), Outcome::Committed);
  std::vector<std::optional<File>> written(files.size());
  GroupFileSystems systems;
  // Write every verified item into a file without a name.
  GroupFolders writing;
  for (size_t i = 0; i < files.size(); ++i) {
    const WholeFile& f = files[i];
    util::Sha256Hasher hasher;
    hasher.update(f.bytes);
    if (hasher.finish() != f.expected) {
      out[i] = Outcome::HashMismatch;
      continue;
    }
    out[i] = [&]() -> util::Result<Outcome> {
      KZ_TRY(const blocking::DestinationFolder* folder, writing.of(f.root, f.destination, true));
      KZ_TRY(std::optional<File> file, folder->create_unnamed());
      if (!file) return receive_whole_named_blocking(*folder, f);
      systems.opened(folder, *file, i);
      if (auto done = file->write_all(f.bytes); !done) {
        return util::fail(about(std::move(done.error()), "write", f.destination));
      }
      written[i].emplace(std::move(*file));
      return Outcome::Committed;
    }();
  }
  sync_group_blocking(files, written, systems, out);
  // Name them. The folders are resolved anew, so one swapped for a link since the writes is
  // refused.
  GroupFolders naming;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!written[i]) continue;
    const WholeFile& f = files[i];
    auto named = [&]() -> util::Result<void> {
      KZ_TRY(const blocking::DestinationFolder* folder, naming.of(f.root, f.destination, false));
      return folder->link_unnamed(*written[i], f.destination);
    }();
    written[i].reset();
    if (!named) {
      out[i] = util::fail(
          std::move(named.error()).context("commit verified file " + display_path(f.destination)));
    }
  }
  // The new names on the device, one sync per folder, shared with the other groups that sync the
  // same folder at the same time (folder_syncs()); each such sync began after this group's names
  // were made. A failure there fails the group's items that went to that folder.
  std::vector<std::pair<const blocking::DestinationFolder*, util::Error>> unsynced;
  naming.each([&](const blocking::DestinationFolder& folder) {
    auto sync = [&folder] { return folder.sync(); };
    auto identity = folder.identity();
    auto synced = identity ? folder_syncs().sync(*identity, 0, sync) : sync();
    if (!synced) unsynced.emplace_back(&folder, synced.error());
  });
  for (const auto& [folder, error] : unsynced) {
    for (size_t i = 0; i < files.size(); ++i) {
      if (!out[i] || *out[i] != Outcome::Committed) continue;
      auto held = naming.of(files[i].root, files[i].destination, false);
      if (held && *held == folder) {
        out[i] = util::fail(
            util::Error(error).context("sync folder of " + display_path(files[i].destination)));
      }
    }
  }
  return out;
}

asio::awaitable<util::Result<ReceivePartial>> ReceivePartial::prepare(
    fs::path root, fs::path destination, uint64_t size, util::Sha256 expected_sha256,
    bool resume_capable, bool defer_initial_checkpoint) {
  co_return co_await rt::run_blocking([&] {
    return prepare_blocking(root, destination, size, expected_sha256, resume_capable,
                            defer_initial_checkpoint);
  });
}

asio::awaitable<util::Result<void>> ReceivePartial::write(std::span<const uint8_t> chunk) {
  co_return co_await rt::run_blocking([this, chunk] { return write_blocking(chunk); });
}

asio::awaitable<util::Result<ReceivePartial::Outcome>> ReceivePartial::finish() {
  co_return co_await rt::run_blocking([this] { return finish_blocking(); });
}

}  // namespace engine::storage
