// Digests of large files the sender hashed before, so that sending an unchanged file again need
// not wait for a whole read before its manifest. A remembered digest is only ever a head start:
// the file is hashed again while it is sent, and the send fails when the two differ, since a write
// through a shared mapping or a foreign clock can change a file without changing its stamp.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/send/remembered_digests_text.h"

namespace engine {

// Smaller files are hashed in well under a millisecond, less than the store's own write costs,
// and leaving them out keeps the bounded store for the files where hashing shows.
constexpr uint64_t kRememberDigestsFrom = 1024 * 1024;

// The store's file: XDG_CACHE_HOME when it is an absolute path, else HOME joined with ".cache"
// (on macOS HOME joined with "Library/Caches"), joined with "RarorUvud" and "remembered-digests";
// none without either, so nothing is ever kept in a folder other users share.
std::optional<std::filesystem::path> remembered_digests_path();

// The stamp of an open file; none unless it is a regular file.
std::optional<FileStamp> stamp_of_open_file(int fd);
// The stamp of the file at `path`, never following a final symbolic link; none unless it is a
// regular file.
std::optional<FileStamp> stamp_of_path(const std::string& path);

// The entries at `path`, oldest first; a missing, unreadable, oversized or malformed store is
// empty. Blocking.
std::vector<RememberedDigest> load_remembered_digests(const std::filesystem::path& path);

// Reads the store again (another engine may have written it meanwhile), drops every entry of the
// files in `forget` and of those in `remember`, adds `remember` as the newest and keeps the newest
// entries up to the limit; the file is replaced whole. False when it had to change and could not
// be written (it then stays as it was). Blocking.
bool update_remembered_digests(const std::filesystem::path& path, std::span<const FileStamp> forget,
                               std::span<const RememberedDigest> remember);

}  // namespace engine
