// End-to-end encryption of staged items: the chunked file cipher "aes-256-gcm-chunked-v1" (64 KiB
// chunks, each authenticated with its index and the file size) and the sealed metadata, a small
// JSON record encrypted to the receiving device's endpoint key with an ephemeral X25519 agreement.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"
#include "util/sha256_hasher.h"

namespace staging {

// Fixed labels of the format; writer and reader must agree on them byte for byte.
inline constexpr std::string_view STAGING_KDF_LABEL = "kavri-zori staging kdf v1.0";
inline constexpr std::string_view STAGING_METADATA_AAD = "kavri-zori staging metadata aad v1.0";
inline constexpr std::string_view STAGING_CHUNK_AAD_PREFIX = "kavri-zori staging chunk aad v1";
static_assert(STAGING_KDF_LABEL.size() == 27);
static_assert(STAGING_METADATA_AAD.size() == 36);
static_assert(STAGING_CHUNK_AAD_PREFIX.size() == 31);

inline constexpr std::string_view kFileFormat = "aes-256-gcm-chunked-v1";
inline constexpr uint64_t kChunkBytes = 65536;
inline constexpr size_t kTagBytes = 16;
inline constexpr size_t kMinSealedBlob = 60;
inline constexpr size_t kMaxSealedBlob = 8192;

using Key32 = std::array<uint8_t, 32>;
using Nonce12 = std::array<uint8_t, 12>;

// 32 bytes from the operating system's cryptographically secure generator.
Key32 random_bytes();
// Every byte as two lower-case hex digits.
std::string hex(std::span<const uint8_t> bytes);
// Exactly 2 × n hex digits after trimming white space.
util::Result<std::vector<uint8_t>> decode_hex(std::string_view text, size_t n,
                                              std::string_view field);
// n + 16 for every started 64 KiB chunk.
util::Result<uint64_t> ciphertext_size(uint64_t plaintext_size);

// The nonce of chunk `index`: the file nonce's last 8 bytes count up, never wrapping.
util::Result<Nonce12> chunk_nonce(const Nonce12& file_nonce, uint64_t index);
// The 47 bytes of associated data of chunk `index`.
std::array<uint8_t, 47> chunk_aad(uint64_t file_size, uint64_t index);

// SHA-256 over the label, the shared secret, the ephemeral public key and the receiver's Ed25519
// key; an all-zero shared secret (a low-order point) is refused.
util::Result<Key32> shared_key(const Key32& shared_secret, const Key32& ephemeral_public,
                               const Key32& receiver_ed25519);

struct SealedMetadata {
  uint8_t version = 1;
  std::string file_format = std::string(kFileFormat);
  uint32_t chunk_bytes = uint32_t(kChunkBytes);
  std::string file_key;    // 64 hex digits
  std::string file_nonce;  // 12 bytes in padded standard base64
  std::string file_name;
  uint64_t file_size = 0;
  std::string sha256_plaintext;  // 64 lower-case hex digits
  std::string kind;              // "file" or "package"
  std::string transfer_id;
};

// The compact JSON object, keys in their fixed order.
std::string metadata_json(const SealedMetadata& metadata);
util::Result<std::string> seal_metadata(const SealedMetadata& metadata,
                                        std::string_view receiver_endpoint_id);
util::Result<SealedMetadata> open_metadata(std::string_view sealed,
                                           std::string_view secret_key_hex);
// The checks of opened metadata: its JSON text as decrypted, judged as open_metadata judges it.
util::Result<SealedMetadata> open_metadata_json(std::string_view json);

// Encrypts `plaintext_size` bytes of `source` into `destination` (replaced) and returns the SHA-256
// of the plaintext; the ciphertext is on stable storage when it returns.
util::Result<util::Sha256> encrypt_file(const std::filesystem::path& source,
                                        uint64_t plaintext_size, const Key32& file_key,
                                        const Nonce12& file_nonce,
                                        const std::filesystem::path& destination);

// AES-256-GCM under one key, nonce per call.
class ChunkCipher {
 public:
  static util::Result<ChunkCipher> create(const Key32& key);
  ~ChunkCipher();
  ChunkCipher(ChunkCipher&& other) noexcept;
  ChunkCipher& operator=(ChunkCipher&& other) noexcept;
  ChunkCipher(const ChunkCipher&) = delete;
  ChunkCipher& operator=(const ChunkCipher&) = delete;

  // Writes the ciphertext and its tag (plain.size() + 16 bytes) to `out`.
  bool encrypt(const Nonce12& nonce, std::span<const uint8_t> aad, std::span<const uint8_t> plain,
               uint8_t* out);
  // Authenticates and decrypts `sealed` (ciphertext and tag) into `out`; false when it does not
  // authenticate.
  bool decrypt(const Nonce12& nonce, std::span<const uint8_t> aad, std::span<const uint8_t> sealed,
               uint8_t* out);

 private:
  ChunkCipher() = default;
  struct Ctx;
  std::unique_ptr<Ctx> ctx_;
};

// The file key and nonce of opened metadata, decoded.
struct FileParameters {
  Key32 key{};
  Nonce12 nonce{};
};
util::Result<FileParameters> file_parameters(const SealedMetadata& metadata);

// Reads a staged ciphertext as verified plaintext. The end (a read of 0) comes only after every
// chunk authenticated, nothing trails the last one and the whole plaintext matched its digest.
class ChunkDecryptReader {
 public:
  static util::Result<ChunkDecryptReader> open(const std::filesystem::path& ciphertext,
                                               const SealedMetadata& metadata);
  ~ChunkDecryptReader();
  ChunkDecryptReader(ChunkDecryptReader&& other) noexcept;
  ChunkDecryptReader& operator=(ChunkDecryptReader&&) = delete;
  ChunkDecryptReader(const ChunkDecryptReader&) = delete;
  ChunkDecryptReader& operator=(const ChunkDecryptReader&) = delete;

  util::Result<size_t> read(std::span<uint8_t> buffer);
  // Fills the whole buffer or fails ("unexpected end of file" at the verified end).
  util::Result<void> read_exact(std::span<uint8_t> buffer);

 private:
  ChunkDecryptReader(int fd, ChunkCipher cipher, FileParameters params, uint64_t file_size,
                     std::string expected);
  util::Result<void> next_chunk();

  int fd_ = -1;
  ChunkCipher cipher_;
  FileParameters params_;
  uint64_t remaining_ = 0;
  uint64_t index_ = 0;
  std::vector<uint8_t> sealed_;
  std::vector<uint8_t> chunk_;
  size_t position_ = 0;
  util::Sha256Hasher hasher_;
  std::string expected_;
  bool finished_ = false;
};

// Decrypts one chunk that was read whole from the ciphertext: the shared step of the reader and the
// single-file decryption.
util::Result<void> open_chunk(ChunkCipher& cipher, const FileParameters& params, uint64_t total,
                              uint64_t index, std::span<const uint8_t> sealed,
                              std::vector<uint8_t>& plain);

}  // namespace staging
