#include "util/sha256_hasher.h"

#include <cstdlib>

#include <openssl/evp.h>

namespace util {
namespace {

// Fetched once: a digest named by EVP_sha256() is looked up in the provider tables again at every
// initialisation, which costs about as much as hashing a small file.
const EVP_MD* sha256_md() {
  static const EVP_MD* md = [] {
    EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
    if (fetched == nullptr) std::abort();
    return fetched;
  }();
  return md;
}

}  // namespace

struct Sha256Hasher::Context {
  EVP_MD_CTX* md = nullptr;
  Context() : md(EVP_MD_CTX_new()) {
    // Allocation or initialisation failure of a built-in digest leaves nothing sensible to do.
    if (md == nullptr || EVP_DigestInit_ex2(md, sha256_md(), nullptr) != 1) std::abort();
  }
  ~Context() { EVP_MD_CTX_free(md); }
};

Sha256Hasher::Sha256Hasher() : ctx_(std::make_unique<Context>()) {}
Sha256Hasher::~Sha256Hasher() = default;
Sha256Hasher::Sha256Hasher(Sha256Hasher&& other) noexcept = default;
Sha256Hasher& Sha256Hasher::operator=(Sha256Hasher&& other) noexcept = default;

void Sha256Hasher::update(std::span<const uint8_t> bytes) {
  if (!ctx_) ctx_ = std::make_unique<Context>();
  if (!bytes.empty() && EVP_DigestUpdate(ctx_->md, bytes.data(), bytes.size()) != 1) std::abort();
}

Sha256 Sha256Hasher::finish() {
  if (!ctx_) ctx_ = std::make_unique<Context>();
  Sha256 out{};
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx_->md, out.data(), &len) != 1 ||
      EVP_DigestInit_ex2(ctx_->md, sha256_md(), nullptr) != 1) {
    std::abort();
  }
  return out;
}

// One context per thread, kept between calls: SHA256() makes and fetches one at every call.
Sha256 sha256(std::span<const uint8_t> bytes) {
  thread_local Sha256Hasher hasher;
  hasher.update(bytes);
  return hasher.finish();
}

}  // namespace util
