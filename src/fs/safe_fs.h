// Link-safe file operations of receive storage. Every entry below a storage root is reached through
// directory descriptors opened one component at a time without following links, and acted on with
// *at() calls relative to its held parent, so a folder swapped for a symbolic link can never
// redirect a create, open, remove or rename outside the root. Nothing is ever overwritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "fs/file_handle.h"
#include "util/asio.h"
#include "util/encoding.h"
#include "util/error.h"

namespace engine::storage {

namespace fs = std::filesystem;

// A path as messages show it: invalid UTF-8 replaced by U+FFFD.
std::string display_path(const fs::path& path);

// True when the error (or one of its causes) carries the operating-system error `code`.
bool has_os_error(const util::Error& error, std::errc code);

enum class EntryType { Missing, RegularFile, Directory, SymbolicLink, Other };

// The blocking forms, for callers that already run on the blocking pool. `root` is a storage root:
// an absolute path with every link and "." or ".." already resolved.
namespace blocking {

// Opens `path` below `root` without following any link; the result must be a regular file.
util::Result<File> open_std_file_without_following_links(const fs::path& root, const fs::path& path,
                                                         bool read, bool write,
                                                         bool create_exclusively);
util::Result<File> open_existing_file_without_following_links(const fs::path& root,
                                                              const fs::path& path);
util::Result<File> create_new_file_without_following_links(const fs::path& root,
                                                           const fs::path& path);
// Opens (creating when missing) and exclusively locks a partial file; the lock lasts as long as
// the returned file stays open.
util::Result<File> open_partial_file_without_following_links(const fs::path& root,
                                                             const fs::path& path);
util::Result<void> ensure_safe_destination_ancestors(const fs::path& root, const fs::path& path);
util::Result<void> create_destination_directories_safely(const fs::path& root,
                                                         const fs::path& directory);
util::Result<void> remove_destination_file_safely(const fs::path& root, const fs::path& path);
util::Result<bool> destination_entry_exists(const fs::path& root, const fs::path& path);
// What is at `path`, the last component not followed.
util::Result<EntryType> destination_entry_type(const fs::path& root, const fs::path& path);
bool destination_is_directory(const fs::path& root, const fs::path& path);
bool destination_file_matches(const fs::path& root, const fs::path& path,
                              const util::Sha256& expected_sha256, uint64_t expected_size);
// The size of the regular file at `path` (no link followed); none for anything else.
std::optional<uint64_t> destination_file_size(const fs::path& root, const fs::path& path);
util::Result<void> commit_file_without_overwriting(const fs::path& root, const fs::path& source,
                                                   const fs::path& destination);

// The folder of entries below a storage root, resolved once without following links, for one step
// that acts on several entries of that folder (an item's preparation, one checkpoint, a commit):
// each entry is then reached by its own name in the held folder, as the functions above reach it
// after their own resolution. The next step resolves the folder anew, so a folder swapped for a
// link in between is refused there. Every path given must lie in this folder.
class DestinationFolder {
 public:
  // The folder holding `path`; a folder on the way that does not exist is no error here (entries
  // in it are missing, and creating one fails with "no such file").
  static util::Result<DestinationFolder> of(const fs::path& root, const fs::path& path);

  util::Result<File> open(const fs::path& path, bool read, bool write,
                          bool create_exclusively) const;
  util::Result<File> open_existing(const fs::path& path) const;
  util::Result<File> create_new(const fs::path& path) const;
  util::Result<File> open_partial(const fs::path& path) const;
  util::Result<EntryType> entry_type(const fs::path& path) const;
  util::Result<bool> entry_exists(const fs::path& path) const;
  util::Result<void> remove_file(const fs::path& path) const;
  // Renames `source` to `destination`, both in this folder, never replacing an entry.
  util::Result<void> commit(const fs::path& source, const fs::path& destination) const;
  // A new file in this folder that has no name yet: nothing of it stays behind when the process
  // ends before link_unnamed(). None when the file system cannot make such files (the caller then
  // writes a named partial file instead).
  util::Result<std::optional<File>> create_unnamed() const;
  // Gives a file from create_unnamed() the name `destination` in this folder, never replacing an
  // entry (the already-exists kind when one holds the name).
  util::Result<void> link_unnamed(const File& file, const fs::path& destination) const;
  // The folder's entries (names added or removed) on the storage device.
  util::Result<void> sync() const;
  // The folder's device and inode, which tell it apart from every other folder.
  util::Result<std::pair<uint64_t, uint64_t>> identity() const;

 private:
  DestinationFolder(fs::path entry_in_folder, std::optional<UniqueFd> dir)
      : entry_in_folder_(std::move(entry_in_folder)), dir_(std::move(dir)) {}
  // The held folder and the entry's name in it.
  util::Result<std::pair<int, std::string>> entry(const fs::path& path) const;
  // The entry's name, or none when the folder does not exist.
  util::Result<std::optional<std::pair<int, std::string>>> maybe_entry(const fs::path& path) const;

  // Any path of an entry in the folder, to tell whether another path lies in it.
  fs::path entry_in_folder_;
  std::optional<UniqueFd> dir_;
};

}  // namespace blocking

namespace receive_commit {
// Renames `source` to `destination` in the same folder, failing with the already-exists kind when
// any entry holds the destination name. Blocking.
util::Result<void> rename_without_overwriting(const fs::path& source, const fs::path& destination);
}  // namespace receive_commit

// The nearest existing directory among `path` and its ancestors, links followed. Blocking.
std::optional<fs::path> nearest_existing_directory(const fs::path& path);

// The awaited forms: each runs its blocking work as one job on the blocking pool.
asio::awaitable<util::Result<File>> open_existing_file_without_following_links(fs::path root,
                                                                               fs::path path);
asio::awaitable<util::Result<File>> create_new_file_without_following_links(fs::path root,
                                                                            fs::path path);
asio::awaitable<util::Result<File>> open_partial_file_without_following_links(fs::path root,
                                                                              fs::path path);
asio::awaitable<util::Result<void>> ensure_safe_destination_ancestors(fs::path root, fs::path path);
asio::awaitable<util::Result<void>> create_destination_directories_safely(fs::path root,
                                                                          fs::path directory);
asio::awaitable<util::Result<void>> remove_destination_file_safely(fs::path root, fs::path path);
asio::awaitable<util::Result<bool>> destination_entry_exists(fs::path root, fs::path path);
asio::awaitable<bool> destination_is_directory(fs::path root, fs::path path);
asio::awaitable<bool> destination_file_matches(fs::path root, fs::path path,
                                               util::Sha256 expected_sha256,
                                               uint64_t expected_size);
asio::awaitable<util::Result<void>> commit_file_without_overwriting(fs::path root, fs::path source,
                                                                    fs::path destination);

}  // namespace engine::storage
