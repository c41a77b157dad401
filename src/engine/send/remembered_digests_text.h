// The text of the store of remembered file digests: one line per file, keyed by what the file
// system says about it (device, inode, size, change and modification times), never by its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/encoding.h"

namespace engine {

// What stat tells about a file; equal stamps before and after a full read mean the file did not
// visibly change while it was read.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  uint64_t change_seconds = 0;
  uint32_t change_nanoseconds = 0;
  uint64_t modify_seconds = 0;
  uint32_t modify_nanoseconds = 0;

  bool operator==(const FileStamp&) const = default;
  bool same_file(const FileStamp& other) const {
    return device == other.device && inode == other.inode;
  }
};

struct RememberedDigest {
  FileStamp stamp;
  util::Sha256 digest{};

  bool operator==(const RememberedDigest&) const = default;
};

// At most this many entries are kept, the newest last.
constexpr size_t kRememberedDigestLimit = 1000;
// A longer store is not read at all: the limit's lines with room to spare.
constexpr size_t kRememberedDigestsTextLimit = 256 * 1024;

// The entries of a store's text, oldest first; an empty list for anything that is not exactly
// what `remembered_digests_text` writes (a torn, foreign or hand-edited file is simply forgotten).
std::vector<RememberedDigest> parse_remembered_digests(std::string_view text);

// The text of `entries` (at most the limit, one entry per file).
std::string remembered_digests_text(const std::vector<RememberedDigest>& entries);

}  // namespace engine
