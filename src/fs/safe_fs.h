// Link-safe file operations of receive storage. Every entry below a storage root is reached through
// directory descriptors opened one component at a time without following links, and acted on with
// *at() calls relative to its held parent, so a folder swapped for a symbolic link can never
// redirect a create, open, remove or rename outside the root. Nothing is ever overwritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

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
util::Result<void> commit_file_without_overwriting(const fs::path& root, const fs::path& source,
                                                   const fs::path& destination);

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
