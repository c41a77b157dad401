// The SHA-256 and size of what an open file holds, read in 256 KiB pieces; a large file is read in
// 1 MiB blocks on a second thread while the blocks already read are hashed.
#pragma once

#include <cstdint>
#include <string>

#include "util/encoding.h"
#include "util/error.h"

namespace engine {

struct HashedContent {
  uint64_t size = 0;
  util::Sha256 digest{};
};

// Hashes an open file descriptor from its current position to its end; `path` names it in the
// error "input file unavailable: {}". Blocking.
util::Result<HashedContent> hash_open_file(int fd, const std::string& path);

}  // namespace engine
