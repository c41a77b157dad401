// Helpers of the staging tests: files in and out, device keys, metadata sealed from any text, and
// packages encrypted the way an upload encrypts them.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "staging/crypto.h"
#include "util/encoding.h"

namespace staging_test {

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Pseudo-random bytes that do not compress, the same for the same seed.
inline std::string noise(size_t n, uint32_t seed = 1) {
  std::string out(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = char(x & 0xff);
  }
  return out;
}

inline std::span<const uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Seals any text the way the format prescribes, so that every check of the opening side can be
// reached with metadata a sender could have written.
inline std::string seal_raw(const std::string& json, const std::string& endpoint_id) {
  auto r = staging::decode_hex(endpoint_id, 32, "id");
  staging::Key32 receiver{};
  std::memcpy(receiver.data(), r->data(), 32);
  staging::Key32 receiver_x{};
  EXPECT_EQ(crypto_sign_ed25519_pk_to_curve25519(receiver_x.data(), receiver.data()), 0);
  staging::Key32 e = staging::random_bytes();
  staging::Key32 ephemeral{};
  crypto_scalarmult_base(ephemeral.data(), e.data());
  staging::Key32 shared{};
  EXPECT_EQ(crypto_scalarmult(shared.data(), e.data(), receiver_x.data()), 0);
  auto key = staging::shared_key(shared, ephemeral, receiver);
  staging::Nonce12 nonce{};
  std::vector<uint8_t> blob(ephemeral.begin(), ephemeral.end());
  blob.insert(blob.end(), nonce.begin(), nonce.end());
  std::vector<uint8_t> sealed(json.size() + 16);
  auto cipher = staging::ChunkCipher::create(*key);
  EXPECT_TRUE(cipher->encrypt(nonce, bytes_of(staging::STAGING_METADATA_AAD), bytes_of(json),
                              sealed.data()));
  blob.insert(blob.end(), sealed.begin(), sealed.end());
  return util::base64_encode(blob, util::Base64Alphabet::Standard, true);
}

struct Device {
  std::string secret_hex;
  std::string endpoint_id;
};

inline Device new_device() {
  staging::Key32 seed = staging::random_bytes();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk, sk, seed.data());
  return {util::hex(seed), util::hex(std::span<const uint8_t>(pk, sizeof pk))};
}

// Encrypts `plaintext` (a file) into `ciphertext` under fresh parameters and gives the metadata an
// upload would seal for it.
inline staging::SealedMetadata encrypt_as_upload(const std::filesystem::path& plaintext,
                                                 const std::filesystem::path& ciphertext,
                                                 const std::string& kind = "package") {
  staging::Key32 key = staging::random_bytes();
  staging::Key32 r = staging::random_bytes();
  staging::Nonce12 nonce{};
  std::copy_n(r.begin(), 12, nonce.begin());
  uint64_t size = std::filesystem::file_size(plaintext);
  auto digest = staging::encrypt_file(plaintext, size, key, nonce, ciphertext);
  if (!digest) throw std::runtime_error(digest.error().chain());
  staging::SealedMetadata m;
  m.file_key = staging::hex(key);
  m.file_nonce = util::base64_encode(nonce, util::Base64Alphabet::Standard, true);
  m.file_name = "RarorUvud-package.zip";
  m.file_size = size;
  m.sha256_plaintext = staging::hex(*digest);
  m.kind = kind;
  m.transfer_id = "0123456789abcdef0123456789abcdef";
  return m;
}

}  // namespace staging_test
