/*
 * Encrypts files in AES-256-GCM chunks and seals the JSON record holding a file's key, nonce, size
 * and digest to one receiving endpoint. encrypt_file produces the ciphertext and the plaintext
 * digest, and seal_metadata wraps the record. On the way back open_metadata recovers the record,
 * file_parameters decodes its key and nonce, and ChunkDecryptReader streams the plaintext through
 * open_chunk. Both directions build nonces and associated data with chunk_nonce and chunk_aad, so
 * changing either makes existing ciphertext unreadable.
 */
#include "staging/crypto.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include "staging/file_io.h"
#include "staging/json_read.h"
#include "util/encoding.h"

namespace staging {
namespace {

void ensure_sodium() {
  // The static initializer runs once even with concurrent callers. sodium_init returns 1 when the
  // library was already set up, hence >= 0 and not == 0.
  static const bool ready = sodium_init() >= 0;
  // Without a working random source nothing here can be done safely.
  if (!ready) std::abort();
}

// Most significant byte first, whatever the host's byte order: 258 becomes 0 0 0 0 0 0 1 2.
void put_u64_be(uint8_t* out, uint64_t v) {
  for (int i = 7; i >= 0; --i) {
    out[i] = uint8_t(v & 0xff);
    v >>= 8;
  }
}

uint64_t get_u64_be(const uint8_t* in) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | in[i];
  return v;
}

// The comparison is made before adding, because the unsigned sum would silently wrap.
uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

uint64_t saturating_mul(uint64_t a, uint64_t b) {
  // Testing a first keeps the division from dividing by zero.
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

// Copies 32 bytes without looking at the span's length, so callers must pass at least that many: a
// decode_hex result for 32 bytes, or the front of a blob whose size was checked.
Key32 to_key(std::span<const uint8_t> bytes) {
  Key32 k{};
  std::memcpy(k.data(), bytes.data(), k.size());
  return k;
}

// Only a view: the text must outlive the returned span.
std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The X25519 scalar and the Ed25519 public key of an endpoint secret (an Ed25519 seed).
struct OwnKeys {
  Key32 scalar{};
  Key32 ed25519_public{};
};

// The scalar is the first half of SHA-512 of the seed, the same derivation Ed25519 uses, so it
// pairs with the X25519 point that seal_metadata converts from the public key. It is stored
// unclamped because crypto_scalarmult clamps its own copy.
OwnKeys own_keys(const Key32& seed) {
  OwnKeys keys;
  uint8_t digest[64];
  unsigned int length = 0;
  if (EVP_Digest(seed.data(), seed.size(), digest, &length, EVP_sha512(), nullptr) != 1) {
    std::abort();
  }
  std::memcpy(keys.scalar.data(), digest, 32);
  sodium_memzero(digest, sizeof digest);
  // libsodium's secret key contains the seed, so this by-product is wiped; just the public half is
  // wanted, for shared_key.
  uint8_t secret[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(keys.ed25519_public.data(), secret, seed.data());
  sodium_memzero(secret, sizeof secret);
  return keys;
}

// X25519 of `scalar` and `point`; a refused low-order point leaves the all-zero value, which the
// key derivation then refuses with its own message.
Key32 x25519(const Key32& scalar, const Key32& point) {
  Key32 out{};
  if (crypto_scalarmult(out.data(), scalar.data(), point.data()) != 0) out.fill(0);
  return out;
}

util::Result<SealedMetadata> read_metadata(std::string_view json) {
  KZ_TRY(nlohmann::json value, parse_strict_json(json));
  KZ_TRY(RecordReader r, RecordReader::of(value, "struct SealedMetadata"));
  SealedMetadata m;
  // The bound matches the uint8_t that the value is narrowed to next; chunk_bytes is bounded by
  // UINT32_MAX for the same reason.
  KZ_TRY(uint64_t version, r.integer("version", 255));
  m.version = uint8_t(version);
  KZ_TRY(m.file_format, r.text("file_format"));
  KZ_TRY(uint64_t chunk, r.integer("chunk_bytes", UINT32_MAX));
  m.chunk_bytes = uint32_t(chunk);
  KZ_TRY(m.file_key, r.text("file_key"));
  KZ_TRY(m.file_nonce, r.text("file_nonce"));
  KZ_TRY(m.file_name, r.text("file_name"));
  KZ_TRY(m.file_size, r.integer("file_size"));
  KZ_TRY(m.sha256_plaintext, r.text("sha256_plaintext"));
  // These last two fields may be absent. An empty kind is turned into "file" later by
  // open_metadata_json.
  KZ_TRY(m.kind, r.text_or("kind", ""));
  KZ_TRY(m.transfer_id, r.text_or("transfer_id", ""));
  return m;
}

}  // namespace

Key32 random_bytes() {
  ensure_sodium();
  Key32 out{};
  randombytes_buf(out.data(), out.size());
  return out;
}

std::string hex(std::span<const uint8_t> bytes) {
  return util::hex(bytes);
}

// Accepts both letter cases, so "fF" gives 15 * 16 + 15 = 255. The error names the field and the
// expected length but not the text, which may be a secret key.
util::Result<std::vector<uint8_t>> decode_hex(std::string_view text, size_t n,
                                              std::string_view field) {
  std::string_view t = util::trim(text);
  auto bad = [&] {
    return util::fail(std::string(field) + " must be " + std::to_string(n) +
                      " bytes of hexadecimal data");
  };
  // Fixing the length first keeps the indices 2 * i and 2 * i + 1 below in range.
  if (t.size() != 2 * n) return bad();
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    int hi = digit(t[2 * i]);
    int lo = digit(t[2 * i + 1]);
    if (hi < 0 || lo < 0) return bad();
    out[i] = uint8_t(hi * 16 + lo);
  }
  return out;
}

// A plaintext of 65537 bytes takes 2 chunks and so 32 tag bytes, 65569 in total; an empty one
// takes 0. The tag product cannot overflow, since there are at most 2^48 chunks of 16 tag bytes,
// so only the final sum needs a check.
util::Result<uint64_t> ciphertext_size(uint64_t plaintext_size) {
  uint64_t chunks = plaintext_size / kChunkBytes + (plaintext_size % kChunkBytes ? 1 : 0);
  uint64_t tags = chunks * kTagBytes;
  if (plaintext_size > UINT64_MAX - tags) return util::fail("encrypted staging file size overflow");
  return plaintext_size + tags;
}

// The first 4 bytes stay as they are and the last 8 are a big-endian counter: a file nonce ending
// in 5 gives chunk 3 a nonce ending in 8. Different indices thus give different nonces, which GCM
// requires under one key.
util::Result<Nonce12> chunk_nonce(const Nonce12& file_nonce, uint64_t index) {
  uint64_t counter = get_u64_be(file_nonce.data() + 4);
  if (counter > UINT64_MAX - index) return util::fail("staging file has too many encrypted chunks");
  Nonce12 out = file_nonce;
  put_u64_be(out.data() + 4, counter + index);
  return out;
}

// Layout: the 31-byte prefix, the file size at 31 and the index at 39, both 8 bytes big-endian. A
// chunk moved to another position, or presented with another file size, therefore fails to
// authenticate.
std::array<uint8_t, 47> chunk_aad(uint64_t file_size, uint64_t index) {
  std::array<uint8_t, 47> aad{};
  std::memcpy(aad.data(), STAGING_CHUNK_AAD_PREFIX.data(), STAGING_CHUNK_AAD_PREFIX.size());
  put_u64_be(aad.data() + 31, file_size);
  put_u64_be(aad.data() + 39, index);
  return aad;
}

// The order of the updates is part of the format, and the sealing and opening sides must feed the
// same values. No separators are needed because every input has a fixed length. Hashing both
// public keys ties the result to this one exchange and receiver.
util::Result<Key32> shared_key(const Key32& shared_secret, const Key32& ephemeral_public,
                               const Key32& receiver_ed25519) {
  if (sodium_is_zero(shared_secret.data(), shared_secret.size())) {
    return util::fail("sealed-box key agreement produced an invalid shared key");
  }
  util::Sha256Hasher h;
  h.update(bytes_of(STAGING_KDF_LABEL));
  h.update(shared_secret);
  h.update(ephemeral_public);
  h.update(receiver_ed25519);
  return h.finish();
}

// Defined here so that the header needs no OpenSSL types. EVP_CIPHER_CTX_free accepts null, so a
// context that create failed to allocate is destroyed without a special case.
struct ChunkCipher::Ctx {
  EVP_CIPHER_CTX* evp = nullptr;
  ~Ctx() { EVP_CIPHER_CTX_free(evp); }
};

// Sets cipher and key once; encrypt and decrypt then pass null for both and change just the nonce
// and direction. GCM's default nonce length of 12 bytes fits Nonce12, so no length is set.
util::Result<ChunkCipher> ChunkCipher::create(const Key32& key) {
  ChunkCipher c;
  c.ctx_ = std::make_unique<Ctx>();
  c.ctx_->evp = EVP_CIPHER_CTX_new();
  if (!c.ctx_->evp ||
      EVP_CipherInit_ex(c.ctx_->evp, EVP_aes_256_gcm(), nullptr, key.data(), nullptr, 1) != 1) {
    return util::fail("could not set up AES-256-GCM");
  }
  return c;
}

// These are defaulted here and not in the header because unique_ptr needs the complete Ctx to
// destroy it.
ChunkCipher::~ChunkCipher() = default;
ChunkCipher::ChunkCipher(ChunkCipher&& other) noexcept = default;
ChunkCipher& ChunkCipher::operator=(ChunkCipher&& other) noexcept = default;

// The order is fixed by GCM: nonce, associated data (null output), text, final, and only then the
// tag. `out` needs room for plain.size() + 16 bytes, and the size must fit an int. The caller must
// not repeat a nonce under the same key.
bool ChunkCipher::encrypt(const Nonce12& nonce, std::span<const uint8_t> aad,
                          std::span<const uint8_t> plain, uint8_t* out) {
  EVP_CIPHER_CTX* e = ctx_->evp;
  int len = 0;
  if (EVP_CipherInit_ex(e, nullptr, nullptr, nullptr, nonce.data(), 1) != 1) return false;
  if (EVP_CipherUpdate(e, nullptr, &len, aad.data(), int(aad.size())) != 1) return false;
  // Empty text skips this step and yields a bare 16-byte tag.
  if (!plain.empty() && EVP_CipherUpdate(e, out, &len, plain.data(), int(plain.size())) != 1) {
    return false;
  }
  if (EVP_CipherFinal_ex(e, out + plain.size(), &len) != 1) return false;
  return EVP_CIPHER_CTX_ctrl(e, EVP_CTRL_GCM_GET_TAG, int(kTagBytes), out + plain.size()) == 1;
}

// The text is written to `out` before the tag is judged in the final call, so after a false result
// `out` can hold unauthenticated bytes that must not be used. `out` needs sealed.size() - 16
// bytes.
bool ChunkCipher::decrypt(const Nonce12& nonce, std::span<const uint8_t> aad,
                          std::span<const uint8_t> sealed, uint8_t* out) {
  // Without this check the subtraction below would wrap to a huge size.
  if (sealed.size() < kTagBytes) return false;
  EVP_CIPHER_CTX* e = ctx_->evp;
  size_t n = sealed.size() - kTagBytes;
  int len = 0;
  if (EVP_CipherInit_ex(e, nullptr, nullptr, nullptr, nonce.data(), 0) != 1) return false;
  if (EVP_CipherUpdate(e, nullptr, &len, aad.data(), int(aad.size())) != 1) return false;
  if (n > 0 && EVP_CipherUpdate(e, out, &len, sealed.data(), int(n)) != 1) return false;
  uint8_t tag[kTagBytes];
  std::memcpy(tag, sealed.data() + n, kTagBytes);
  if (EVP_CIPHER_CTX_ctrl(e, EVP_CTRL_GCM_SET_TAG, int(kTagBytes), tag) != 1) return false;
  return EVP_CipherFinal_ex(e, out + n, &len) == 1;
}

std::string metadata_json(const SealedMetadata& m) {
  // ordered_json keeps insertion order, where plain nlohmann::json would sort the keys.
  nlohmann::ordered_json j;
  j["version"] = m.version;
  j["file_format"] = m.file_format;
  j["chunk_bytes"] = m.chunk_bytes;
  j["file_key"] = m.file_key;
  j["file_nonce"] = m.file_nonce;
  j["file_name"] = m.file_name;
  j["file_size"] = m.file_size;
  j["sha256_plaintext"] = m.sha256_plaintext;
  j["kind"] = m.kind;
  j["transfer_id"] = m.transfer_id;
  return j.dump();
}

// Makes a one-time X25519 key pair, agrees on a secret with the receiver's converted key and
// encrypts the JSON as one GCM message. The receiver needs the ephemeral public key and the nonce
// to repeat this, so both travel in clear at the front of the blob.
util::Result<std::string> seal_metadata(const SealedMetadata& metadata,
                                        std::string_view receiver_endpoint_id) {
  KZ_TRY(std::vector<uint8_t> r, decode_hex(receiver_endpoint_id, 32, "receiver endpointId"));
  Key32 receiver = to_key(r);
  Key32 receiver_x{};
  // Endpoint ids are Ed25519 keys while the agreement needs X25519; the conversion fails for bytes
  // that are not a usable curve point.
  if (crypto_sign_ed25519_pk_to_curve25519(receiver_x.data(), receiver.data()) != 0) {
    return util::fail("receiver endpointId is not a valid Ed25519 public key");
  }
  Key32 ephemeral_secret = random_bytes();
  Key32 ephemeral_public{};
  crypto_scalarmult_base(ephemeral_public.data(), ephemeral_secret.data());
  Key32 shared = x25519(ephemeral_secret, receiver_x);
  sodium_memzero(ephemeral_secret.data(), ephemeral_secret.size());
  // The receiver's original Ed25519 key goes in here, not receiver_x, matching own.ed25519_public
  // in open_metadata.
  auto key = shared_key(shared, ephemeral_public, receiver);
  sodium_memzero(shared.data(), shared.size());
  if (!key) return util::fail(std::move(key.error()));
  Key32 nonce_source = random_bytes();
  Nonce12 nonce{};
  std::memcpy(nonce.data(), nonce_source.data(), nonce.size());

  std::string json;
  // dump throws when a string, such as the file name, is not valid UTF-8; this turns the exception
  // into a Result error.
  try {
    json = metadata_json(metadata);
  } catch (const nlohmann::json::exception& e) {
    return util::fail(util::Error(e.what()).context("serialize staging metadata"));
  }
  // Public key at 0, nonce at 32, ciphertext at 44, tag last: 300 bytes of JSON make a blob of 360
  // before base64.
  std::vector<uint8_t> blob(32 + 12 + json.size() + kTagBytes);
  std::memcpy(blob.data(), ephemeral_public.data(), 32);
  std::memcpy(blob.data() + 32, nonce.data(), 12);
  auto cipher = ChunkCipher::create(*key);
  sodium_memzero(key->data(), key->size());
  if (!cipher ||
      !cipher->encrypt(nonce, bytes_of(STAGING_METADATA_AAD), bytes_of(json), blob.data() + 44)) {
    return util::fail("could not seal staging metadata");
  }
  return util::base64_encode(blob, util::Base64Alphabet::Standard, true);
}

// Mirrors seal_metadata, with the device's own scalar and the ephemeral public key from the blob
// giving the same shared secret. The seed, scalar, shared secret and key are each wiped as soon as
// the next value has been derived from them.
util::Result<SealedMetadata> open_metadata(std::string_view sealed,
                                           std::string_view secret_key_hex) {
  auto decoded = util::base64_decode(sealed, util::Base64Alphabet::Standard, true);
  if (!decoded) {
    return util::fail(std::move(decoded.error()).context("staging metadata is not valid base64"));
  }
  const std::vector<uint8_t>& blob = *decoded;
  // The minimum of 60 is 32 + 12 + 16, a blob with empty text. It keeps first(32), subspan(44) and
  // the subtraction of the tag size below within bounds.
  if (blob.size() < kMinSealedBlob || blob.size() > kMaxSealedBlob) {
    return util::fail("staging metadata length is invalid");
  }
  KZ_TRY(std::vector<uint8_t> seed_bytes, decode_hex(secret_key_hex, 32, "identity secret"));
  Key32 seed = to_key(seed_bytes);
  sodium_memzero(seed_bytes.data(), seed_bytes.size());
  OwnKeys own = own_keys(seed);
  sodium_memzero(seed.data(), seed.size());
  Key32 ephemeral_public = to_key(std::span(blob).first(32));
  Key32 shared = x25519(own.scalar, ephemeral_public);
  sodium_memzero(own.scalar.data(), own.scalar.size());
  auto key = shared_key(shared, ephemeral_public, own.ed25519_public);
  sodium_memzero(shared.data(), shared.size());
  if (!key) return util::fail(std::move(key.error()));
  Nonce12 nonce{};
  std::memcpy(nonce.data(), blob.data() + 32, 12);
  std::span<const uint8_t> body = std::span(blob).subspan(44);
  std::string json(body.size() - kTagBytes, '\0');
  auto cipher = ChunkCipher::create(*key);
  sodium_memzero(key->data(), key->size());
  if (!cipher || !cipher->decrypt(nonce, bytes_of(STAGING_METADATA_AAD), body,
                                  reinterpret_cast<uint8_t*>(json.data()))) {
    return util::fail("staging metadata could not be opened by this device");
  }
  auto parsed = open_metadata_json(json);
  // The text contains the file key in hex. Wiping it leaves `parsed` intact, since the record owns
  // its strings.
  sodium_memzero(json.data(), json.size());
  return parsed;
}

// Checks the format before the parameters, so a record of another version is reported as
// unsupported and not as damaged.
util::Result<SealedMetadata> open_metadata_json(std::string_view json) {
  auto parsed = read_metadata(json);
  if (!parsed) {
    return util::fail(std::move(parsed.error()).context("opened staging metadata is invalid"));
  }
  SealedMetadata m = std::move(*parsed);
  if (m.version != 1 || m.file_format != kFileFormat || m.chunk_bytes != kChunkBytes) {
    return util::fail("unsupported staged-file encryption format");
  }
  // Only lengths are judged here: 64 hex digits are 32 bytes, and 16 base64 characters are 12
  // bytes. file_parameters decodes the contents later. Records of empty files are refused.
  if (m.file_size == 0 || m.file_key.size() != 64 || m.file_nonce.size() != 16) {
    return util::fail("staging metadata contains invalid file parameters");
  }
  if (m.kind.empty()) m.kind = "file";
  if (m.kind != "file" && m.kind != "package") return util::fail("unsupported staged content kind");
  return m;
}

// Processes exactly plaintext_size bytes; that size also enters every chunk's associated data, so
// it must be known up front. On failure a partly written destination stays behind for the caller
// to deal with.
util::Result<util::Sha256> encrypt_file(const std::filesystem::path& source,
                                        uint64_t plaintext_size, const Key32& file_key,
                                        const Nonce12& file_nonce,
                                        const std::filesystem::path& destination) {
  auto in = FileDescriptor::open_read(source);
  if (!in) return util::fail(std::move(in.error()).context("open source file for staging"));
  auto out = FileDescriptor::create_private(destination);
  if (!out) return util::fail(std::move(out.error()).context("create encrypted staging file"));
  auto cipher = ChunkCipher::create(file_key);
  if (!cipher) return util::fail(std::move(cipher.error()).context("create staging file cipher"));

  std::vector<uint8_t> plain(kChunkBytes);
  std::vector<uint8_t> sealed(kChunkBytes + kTagBytes);
  util::Sha256Hasher hasher;
  uint64_t done = 0;
  uint64_t index = 0;
  while (done < plaintext_size) {
    // A size of 65537 gives one chunk of 65536 bytes and a last one of 1 byte.
    size_t c = size_t(std::min<uint64_t>(kChunkBytes, plaintext_size - done));
    auto got = in->read_exact(std::span(plain).first(c));
    if (!got) return util::fail(std::move(got.error()).context("read source file for staging"));
    // The digest is taken from the same buffer that is encrypted, so it describes the bytes that
    // were staged even if the source is modified later.
    hasher.update(std::span(plain).first(c));
    KZ_TRY(Nonce12 nonce, chunk_nonce(file_nonce, index));
    auto aad = chunk_aad(plaintext_size, index);
    if (!cipher->encrypt(nonce, aad, std::span(plain).first(c), sealed.data())) {
      return util::fail("could not encrypt staging file chunk");
    }
    auto wrote = out->write_all(std::span(sealed).first(c + kTagBytes));
    if (!wrote) return util::fail(std::move(wrote.error()).context("write encrypted staging file"));
    done += c;
    ++index;
  }
  // One byte beyond the expected end reveals a source that grew. One that shrank has already
  // failed in read_exact.
  uint8_t probe = 0;
  auto more = in->read_some(std::span(&probe, 1));
  if (!more) return util::fail(std::move(more.error()).context("read source file for staging"));
  if (*more > 0)
    return util::fail(util::Error("source file changed while it was being encrypted")
                          .with_kind(util::ErrorKind::FileUnavailable));
  auto synced = out->sync();
  if (!synced) return util::fail(std::move(synced.error()).context("write encrypted staging file"));
  return hasher.finish();
}

util::Result<FileParameters> file_parameters(const SealedMetadata& metadata) {
  FileParameters p;
  KZ_TRY(std::vector<uint8_t> key, decode_hex(metadata.file_key, 32, "staging file key"));
  p.key = to_key(key);
  sodium_memzero(key.data(), key.size());
  auto nonce = util::base64_decode(metadata.file_nonce, util::Base64Alphabet::Standard, true);
  if (!nonce) return util::fail(std::move(nonce.error()).context("invalid staging file nonce"));
  // Matching the length first keeps the copy below within both buffers.
  if (nonce->size() != p.nonce.size()) return util::fail("invalid staging file nonce length");
  std::memcpy(p.nonce.data(), nonce->data(), p.nonce.size());
  return p;
}

// `total` is the whole file's plaintext size and `index` counts from 0, as in encrypt_file; any
// other value fails authentication. A last chunk with 1 byte of text arrives here as 17 bytes.
util::Result<void> open_chunk(ChunkCipher& cipher, const FileParameters& params, uint64_t total,
                              uint64_t index, std::span<const uint8_t> sealed,
                              std::vector<uint8_t>& plain) {
  KZ_TRY(Nonce12 nonce, chunk_nonce(params.nonce, index));
  auto aad = chunk_aad(total, index);
  if (sealed.size() < kTagBytes) return util::fail("staging file authentication failed");
  plain.resize(sealed.size() - kTagBytes);
  if (!cipher.decrypt(nonce, aad, sealed, plain.data())) {
    return util::fail("staging file authentication failed");
  }
  return {};
}

util::Result<ChunkDecryptReader> ChunkDecryptReader::open(const std::filesystem::path& ciphertext,
                                                          const SealedMetadata& metadata) {
  // Decoding comes first, so a malformed key or nonce fails before the file is opened.
  KZ_TRY(FileParameters params, file_parameters(metadata));
  auto file = FileDescriptor::open_read(ciphertext);
  if (!file) return util::fail(std::move(file.error()).context("open staged ciphertext"));
  auto cipher = ChunkCipher::create(params.key);
  if (!cipher)
    return util::fail(std::move(cipher.error()).context("create staging file decryptor"));
  // release hands the descriptor over to the reader, whose destructor closes it.
  return ChunkDecryptReader(file->release(), std::move(*cipher), params, metadata.file_size,
                            metadata.sha256_plaintext);
}

ChunkDecryptReader::ChunkDecryptReader(int fd, ChunkCipher cipher, FileParameters params,
                                       uint64_t file_size, std::string expected)
    : fd_(fd),
      cipher_(std::move(cipher)),
      params_(params),
      remaining_(file_size),
      expected_(std::move(expected)) {
  // next_chunk never resizes beyond this, so the buffer is not reallocated from chunk to chunk.
  sealed_.reserve(kChunkBytes + kTagBytes);
}

ChunkDecryptReader::~ChunkDecryptReader() {
  if (fd_ >= 0) ::close(fd_);
  sodium_memzero(params_.key.data(), params_.key.size());
}

// Written out because a defaulted move would copy the integer fd_ and both objects would close it.
// The key is copied, and each object wipes its own copy when destroyed.
ChunkDecryptReader::ChunkDecryptReader(ChunkDecryptReader&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      cipher_(std::move(o.cipher_)),
      params_(o.params_),
      remaining_(o.remaining_),
      index_(o.index_),
      sealed_(std::move(o.sealed_)),
      chunk_(std::move(o.chunk_)),
      position_(o.position_),
      hasher_(std::move(o.hasher_)),
      expected_(std::move(o.expected_)),
      finished_(o.finished_) {}

util::Result<void> ChunkDecryptReader::next_chunk() {
  size_t c = size_t(std::min<uint64_t>(remaining_, kChunkBytes));
  sealed_.resize(c + kTagBytes);
  KZ_TRY_VOID(read_exact_fd(fd_, sealed_));
  // Recovers the original file size, since every chunk before this one was full: for 65537 bytes,
  // chunk 1 computes 1 * 65536 + 1. It has to run before remaining_ and index_ change below.
  uint64_t total = saturating_add(saturating_mul(index_, kChunkBytes), remaining_);
  KZ_TRY_VOID(open_chunk(cipher_, params_, total, index_, sealed_, chunk_));
  if (chunk_.size() != c) return util::fail("staging file chunk length mismatch");
  hasher_.update(chunk_);
  remaining_ -= c;
  ++index_;
  position_ = 0;
  return {};
}

// Copies from the current chunk and loads the next when that is used up. A call stops at a chunk's
// end, so a 70000-byte buffer gets 65536 bytes at first from a larger file. An empty buffer also
// returns 0, which then does not mean the end.
util::Result<size_t> ChunkDecryptReader::read(std::span<uint8_t> buffer) {
  if (buffer.empty()) return size_t(0);
  while (true) {
    if (position_ < chunk_.size()) {
      size_t n = std::min(buffer.size(), chunk_.size() - position_);
      std::memcpy(buffer.data(), chunk_.data() + position_, n);
      position_ += n;
      return n;
    }
    if (remaining_ > 0) {
      KZ_TRY_VOID(next_chunk());
      continue;
    }
    if (finished_) return size_t(0);
    uint8_t probe = 0;
    KZ_TRY(size_t extra, read_some_fd(fd_, std::span(&probe, 1)));
    if (extra > 0) return util::fail("encrypted staging file has trailing data");
    // The digest covers the whole plaintext and can be judged only here, so a caller that stops
    // before a read of 0 has not had it checked. The comparison is between texts, so expected_
    // must be in lower case.
    if (hex(hasher_.finish()) != expected_) {
      return util::fail("staged plaintext SHA-256 did not match");
    }
    // Later reads return 0 without repeating the end checks.
    finished_ = true;
    return size_t(0);
  }
}

// Loops because read stops at chunk borders. Getting the last byte this way does not run the end
// checks; that takes a further read.
util::Result<void> ChunkDecryptReader::read_exact(std::span<uint8_t> buffer) {
  while (!buffer.empty()) {
    KZ_TRY(size_t n, read(buffer));
    if (n == 0) return util::fail("unexpected end of file");
    buffer = buffer.subspan(n);
  }
  return {};
}

}  // namespace staging
