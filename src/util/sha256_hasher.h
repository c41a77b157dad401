// Incremental SHA-256 for data that arrives or is read in pieces (received bodies, files on disk).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "util/encoding.h"

namespace util {

class Sha256Hasher {
 public:
  Sha256Hasher();
  ~Sha256Hasher();
  Sha256Hasher(Sha256Hasher&& other) noexcept;
  Sha256Hasher& operator=(Sha256Hasher&& other) noexcept;
  Sha256Hasher(const Sha256Hasher&) = delete;
  Sha256Hasher& operator=(const Sha256Hasher&) = delete;

  void update(std::span<const uint8_t> bytes);
  // The digest of everything fed so far; the hasher starts over afterwards.
  Sha256 finish();

 private:
  struct Context;
  std::unique_ptr<Context> ctx_;
};

}  // namespace util
