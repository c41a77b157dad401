/*
 * Checks the encryption used for staged files: the file body, cut into 64 KiB chunks that each
 * grow by a 16-byte tag, and the metadata record that carries the key, nonce, size and hash to one
 * device. The file tests write a plaintext to a temporary folder, encrypt it, and read it back
 * through ChunkDecryptReader with the metadata that encryption returned. The metadata tests seal a
 * record for a device's endpoint id and open it with that device's secret, or seal hand-written
 * JSON to reach the refusals. Errors are compared by text, so rewording a message breaks a test
 * here.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>

#include "staging/crypto.h"
#include "support.h"
#include "support/process.h"
#include "util/encoding.h"

namespace {

using namespace staging_test;
namespace fs = std::filesystem;

// Success becomes the text "(opened)", so an unexpected success shows as a plain mismatch and no
// error is read from a result that has none.
std::string error_of(const util::Result<staging::SealedMetadata>& r) {
  return r ? std::string("(opened)") : r.error().chain();
}

TEST(StagingCrypto, FixedLabelsHaveTheirLengths) {
  // Exact lengths catch an accidental edit, and also a terminating NUL counted into a view, which
  // would make the size one larger.
  EXPECT_EQ(staging::STAGING_KDF_LABEL.size(), 27u);
  EXPECT_EQ(staging::STAGING_METADATA_AAD.size(), 36u);
  EXPECT_EQ(staging::STAGING_CHUNK_AAD_PREFIX.size(), 31u);
  for (std::string_view label : {staging::STAGING_KDF_LABEL, staging::STAGING_METADATA_AAD,
                                 staging::STAGING_CHUNK_AAD_PREFIX}) {
    // Printable ASCII only. Where char is signed, a byte from 0x80 up is negative and fails the
    // first comparison; where it is unsigned, it fails the second.
    for (char c : label) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << label;
  }
}

TEST(StagingCrypto, CiphertextSizes) {
  struct Case {
    uint64_t plain;
    // Expected size: the plaintext plus 16 bytes for each chunk begun. 65537 needs two chunks, so
    // 65537 + 32 = 65569; an empty file has no chunk and stays at 0.
    uint64_t cipher;
  } cases[] = {{0, 0}, {1, 17}, {65535, 65551}, {65536, 65552}, {65537, 65569}, {131072, 131104}};
  for (const Case& c : cases) {
    auto size = staging::ciphertext_size(c.plain);
    ASSERT_TRUE(size) << c.plain;
    EXPECT_EQ(*size, c.cipher) << c.plain;
  }
  // The tags would push this sum past 64 bits; it must come back as an error, not as a small
  // wrapped size.
  auto overflow = staging::ciphertext_size(UINT64_MAX);
  ASSERT_FALSE(overflow);
  EXPECT_EQ(overflow.error().chain(), "encrypted staging file size overflow");
}

TEST(StagingCrypto, FilesRoundTripWithTheirComputedSizes) {
  test_support::TempDir dir;
  // The sizes cover a single short chunk, exactly one full chunk, one byte spilling into a second,
  // and three full chunks with 3392 bytes left over.
  for (size_t n : {size_t(1), size_t(65536), size_t(65537), size_t(200000)}) {
    std::string plain = noise(n, uint32_t(n));
    write_file(dir / "plain", plain);
    auto m = encrypt_as_upload(dir / "plain", dir / "cipher", "file");
    EXPECT_EQ(fs::file_size(dir / "cipher"), *staging::ciphertext_size(n)) << n;
    EXPECT_EQ(m.sha256_plaintext, util::hex(util::sha256(plain)));
    auto reader = staging::ChunkDecryptReader::open(dir / "cipher", m);
    ASSERT_TRUE(reader) << reader.error().chain();
    std::string out;
    // 1000 does not divide 65536, so the reads do not line up with the chunk ends, and the loop
    // has to use the count it gets back.
    std::vector<uint8_t> buf(1000);
    while (true) {
      auto got = reader->read(buf);
      ASSERT_TRUE(got) << got.error().chain();
      // Reading on until zero matters: data after the last chunk is reported by a read that comes
      // after the whole plaintext was handed out.
      if (*got == 0) break;
      out.append(reinterpret_cast<char*>(buf.data()), *got);
    }
    EXPECT_EQ(out, plain) << n;
  }
}

// Reads the whole plaintext; the error text, and how many bytes came before it.
std::pair<std::string, size_t> read_all(const fs::path& cipher, const staging::SealedMetadata& m) {
  auto reader = staging::ChunkDecryptReader::open(cipher, m);
  // A refusal to open counts as zero bytes delivered. An empty error text stands for a clean end.
  if (!reader) return {reader.error().chain(), 0};
  std::vector<uint8_t> buf(4096);
  size_t total = 0;
  while (true) {
    auto got = reader->read(buf);
    if (!got) return {got.error().chain(), total};
    if (*got == 0) return {"", total};
    total += *got;
  }
}

TEST(StagingCrypto, DamagedCiphertextsAreRefused) {
  test_support::TempDir dir;
  // Three full chunks and a short one of 100 bytes, 196708 bytes in all.
  const size_t n = 3 * 65536 + 100;
  write_file(dir / "plain", noise(n));
  auto m = encrypt_as_upload(dir / "plain", dir / "cipher", "file");
  const std::string good = read_file(dir / "cipher");
  const size_t chunk = 65536 + 16;

  std::string swapped = good;
  // Both chunks stay whole, so the refusal must come from their binding to a position in the file.
  // It comes at the first chunk, before a byte is delivered.
  std::swap_ranges(swapped.begin(), swapped.begin() + chunk, swapped.begin() + chunk);
  std::string flipped = good;
  // Offset 2 * 65552 + 5 lies in the third chunk; the two before it still give 131072 bytes.
  flipped[2 * chunk + 5] ^= 1;
  // The cut falls on a chunk boundary, so what remains is authentic. The missing 100 bytes are
  // noticed only by comparison with the size in the metadata.
  std::string cut = good.substr(0, 3 * chunk);
  std::string appended = good + "x";
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
    // Plaintext bytes handed out before the error. The counts pin that nothing of a chunk is
    // released until its tag was checked, and that a caller may hold the full plaintext and still
    // get an error.
    size_t delivered;
  } cases[] = {
      {"chunks swapped", swapped, "staging file authentication failed", 0},
      {"byte flipped in chunk 2", flipped, "staging file authentication failed", 2 * 65536},
      {"last chunk cut off", cut, "unexpected end of file", 3 * 65536},
      {"byte appended", appended, "encrypted staging file has trailing data", n},
  };
  for (const Case& c : cases) {
    write_file(dir / "bad", c.bytes);
    auto [error, delivered] = read_all(dir / "bad", m);
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(delivered, c.delivered) << c.what;
  }

  staging::SealedMetadata upper = m;
  // The hash is still the right number; the comparison is of text and expects lower-case digits.
  for (char& c : upper.sha256_plaintext) c = char(std::toupper(c));
  EXPECT_EQ(read_all(dir / "cipher", upper).first, "staged plaintext SHA-256 did not match");
  staging::SealedMetadata bad_nonce = m;
  // Valid base64, but it decodes to 11 bytes where a nonce has 12.
  bad_nonce.file_nonce = "AAAAAAAAAAAAAAA=";
  EXPECT_EQ(read_all(dir / "cipher", bad_nonce).first, "invalid staging file nonce length");
  // The 16 characters alone would decode to 12 bytes; the line break makes the decoder refuse.
  // Only the start is compared, since the decoder's own message follows.
  bad_nonce.file_nonce = "AAAAAAAAAAAAAAAA\n";
  EXPECT_EQ(read_all(dir / "cipher", bad_nonce).first.rfind("invalid staging file nonce: ", 0), 0u);
  staging::SealedMetadata bad_key = m;
  bad_key.file_key[3] = 'x';
  EXPECT_EQ(read_all(dir / "cipher", bad_key).first,
            "staging file key must be 32 bytes of hexadecimal data");
}

TEST(StagingCrypto, NonceCounterNeverWraps) {
  test_support::TempDir dir;
  staging::Key32 key = staging::random_bytes();
  staging::Nonce12 nonce{};
  // The last eight bytes count the chunks and start at their maximum. Chunk 0 can use this nonce,
  // while chunk 1 would carry over. Wrapping would repeat nonces under one key, which breaks the
  // protection of AES-GCM.
  std::fill(nonce.begin() + 4, nonce.end(), 0xff);
  write_file(dir / "one", noise(65536));
  EXPECT_TRUE(staging::encrypt_file(dir / "one", 65536, key, nonce, dir / "one.enc"));
  // One byte more than a full chunk asks for the second nonce, the one that does not exist.
  write_file(dir / "two", noise(65537));
  auto two = staging::encrypt_file(dir / "two", 65537, key, nonce, dir / "two.enc");
  ASSERT_FALSE(two);
  EXPECT_EQ(two.error().chain(), "staging file has too many encrypted chunks");
  auto next = staging::chunk_nonce(nonce, 1);
  ASSERT_FALSE(next);
}

TEST(StagingCrypto, SourceThatChangesSizeIsRefused) {
  test_support::TempDir dir;
  write_file(dir / "src", noise(1000));
  staging::Key32 key = staging::random_bytes();
  staging::Nonce12 nonce{};
  // The size argument is binding: a source of 1000 bytes announced as 999 has a byte left over,
  // and announced as 1001 it ends early. Either way the sizes would no longer agree with the file,
  // so encryption fails.
  auto grew = staging::encrypt_file(dir / "src", 999, key, nonce, dir / "out");
  ASSERT_FALSE(grew);
  EXPECT_EQ(grew.error().chain(), "source file changed while it was being encrypted");
  auto shrank = staging::encrypt_file(dir / "src", 1001, key, nonce, dir / "out");
  ASSERT_FALSE(shrank);
  EXPECT_EQ(shrank.error().chain(), "read source file for staging: unexpected end of file");
  auto missing = staging::encrypt_file(dir / "none", 10, key, nonce, dir / "out");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().chain().rfind("open source file for staging: ", 0), 0u);
}

TEST(StagingCrypto, SealedMetadataOpensOnlyOnItsDevice) {
  Device b = new_device();
  Device other = new_device();
  staging::SealedMetadata m;
  m.file_key = std::string(64, 'a');
  m.file_nonce = "AAAAAAAAAAAAAAAA";
  m.file_name = "RarorUvud-package.zip";
  m.file_size = 10;
  m.sha256_plaintext = std::string(64, '0');
  m.kind = "package";
  m.transfer_id = "t1";
  // The blanks around the endpoint id are deliberate: sealing has to accept them.
  auto sealed = staging::seal_metadata(m, "  " + b.endpoint_id + " ");
  ASSERT_TRUE(sealed) << sealed.error().chain();
  auto opened = staging::open_metadata(*sealed, b.secret_hex);
  ASSERT_TRUE(opened) << opened.error().chain();
  // Comparing the JSON covers each serialized field at once.
  EXPECT_EQ(staging::metadata_json(*opened), staging::metadata_json(m));
  EXPECT_EQ(error_of(staging::open_metadata(*sealed, other.secret_hex)),
            "staging metadata could not be opened by this device");
  // A find from the end limited to position 0 is a "starts with" test. It pins the field order and
  // the version, format and chunk size, none of which this test sets on the record.
  EXPECT_EQ(
      staging::metadata_json(m).rfind(R"({"version":1,"file_format":"aes-256-gcm-chunked-v1",)"
                                      R"("chunk_bytes":65536,"file_key":)",
                                      0),
      0u);
}

TEST(StagingCrypto, ReceiverEndpointIdIsChecked) {
  staging::SealedMetadata m;
  std::string hex_error = "receiver endpointId must be 32 bytes of hexadecimal data";
  std::string not_a_point;
  // A y coordinate with no point on the curve: the first candidate the key conversion refuses.
  for (int i = 2; i < 256 && not_a_point.empty(); ++i) {
    // The key is little-endian, so the candidate value goes into byte 0. Counting starts at 2
    // because 0 and 1 are coordinates of small-order points, a different kind of refusal.
    staging::Key32 y{};
    y[0] = uint8_t(i);
    staging::Key32 x{};
    if (crypto_sign_ed25519_pk_to_curve25519(x.data(), y.data()) != 0) not_a_point = util::hex(y);
  }
  // Without a candidate, the case below would test an empty id instead of a point off the curve.
  ASSERT_FALSE(not_a_point.empty());
  struct Case {
    std::string id;
    std::string error;
  } cases[] = {
      {std::string(63, 'a'), hex_error},
      {std::string(63, 'a') + "g", hex_error},
      {std::string(65, 'a'), hex_error},
      {not_a_point, "receiver endpointId is not a valid Ed25519 public key"},
      // The neutral element: a small-order point.
      {"01" + std::string(62, '0'), "receiver endpointId is not a valid Ed25519 public key"},
  };
  for (const Case& c : cases) {
    auto r = staging::seal_metadata(m, c.id);
    ASSERT_FALSE(r) << c.id;
    EXPECT_EQ(r.error().chain(), c.error) << c.id;
  }
}

TEST(StagingCrypto, OpeningChecksRunInOrder) {
  Device b = new_device();
  const std::string key = std::string(64, 'b');
  // The head of the record is fixed; `middle` supplies the fields after the name, so a case can
  // omit, repeat or retype one of them.
  auto record = [&](const std::string& middle) {
    return R"({"version":1,"file_format":"aes-256-gcm-chunked-v1","chunk_bytes":65536,"file_key":")" +
           key + R"(","file_nonce":"AAAAAAAAAAAAAAAA","file_name":"x",)" + middle + "}";
  };
  const std::string good_tail = R"("file_size":5,"sha256_plaintext":"00")";
  // Padded so that the blob's base64 ends in "==".
  std::string good_json = record(good_tail);
  while ((60 + good_json.size()) % 3 != 1) good_json += ' ';
  // Sealing adds 60 bytes, and trailing blanks are legal in JSON, so the padded record still opens
  // while its "==" gives the dropped-padding case something to remove.
  std::string good = seal_raw(good_json, b.endpoint_id);
  std::string low_order =
      util::base64_encode(std::vector<uint8_t>(60, 0), util::Base64Alphabet::Standard, true);
  std::string invalid = "opened staging metadata is invalid: ";
  // The cases follow the order of the checks: base64, length, secret, key agreement, decryption,
  // JSON, format, file parameters, kind. The record with version 2 and size 0 breaks two rules and
  // must report the earlier one, the format. The altered case picks "B" when the character is
  // already "A", so the text does change.
  struct Case {
    const char* what;
    std::string sealed;
    std::string secret;
    std::string error;
  } cases[] = {
      {"line break", good.substr(0, 20) + "\n" + good.substr(20), b.secret_hex,
       "staging metadata is not valid base64"},
      {"padding dropped", good.substr(0, good.find('=')), b.secret_hex,
       "staging metadata is not valid base64"},
      {"59 bytes",
       util::base64_encode(std::vector<uint8_t>(59, 1), util::Base64Alphabet::Standard, true),
       b.secret_hex, "staging metadata length is invalid"},
      {"8193 bytes",
       util::base64_encode(std::vector<uint8_t>(8193, 1), util::Base64Alphabet::Standard, true),
       b.secret_hex, "staging metadata length is invalid"},
      {"bad secret", good, b.secret_hex.substr(1),
       "identity secret must be 32 bytes of hexadecimal data"},
      {"low-order ephemeral key", low_order, b.secret_hex,
       "sealed-box key agreement produced an invalid shared key"},
      {"altered", good.substr(0, 50) + (good[50] == 'A' ? "B" : "A") + good.substr(51),
       b.secret_hex, "staging metadata could not be opened by this device"},
      {"missing file_size", seal_raw(record(R"("sha256_plaintext":"00")"), b.endpoint_id),
       b.secret_hex, invalid + "missing field `file_size`"},
      {"duplicate key", seal_raw(record(good_tail + R"(,"file_size":6)"), b.endpoint_id),
       b.secret_hex, invalid + "duplicate field `file_size`"},
      {"trailing text", seal_raw(record(good_tail) + "x", b.endpoint_id), b.secret_hex, ""},
      {"negative size",
       seal_raw(record(R"("file_size":-1,"sha256_plaintext":"00")"), b.endpoint_id), b.secret_hex,
       invalid + "invalid value for field `file_size`: negative integer"},
      {"string size", seal_raw(record(R"("file_size":"5","sha256_plaintext":"00")"), b.endpoint_id),
       b.secret_hex, invalid + "invalid type for field `file_size`: expected an unsigned integer"},
      {"not an object", seal_raw("[1]", b.endpoint_id), b.secret_hex,
       invalid + "invalid type: array, expected struct SealedMetadata"},
      {"version 2 and size 0",
       seal_raw(
           R"({"version":2,"file_format":"aes-256-gcm-chunked-v1","chunk_bytes":65536,)"
           R"("file_key":"","file_nonce":"","file_name":"x","file_size":0,"sha256_plaintext":""})",
           b.endpoint_id),
       b.secret_hex, "unsupported staged-file encryption format"},
      {"chunk 32768",
       seal_raw(
           R"({"version":1,"file_format":"aes-256-gcm-chunked-v1","chunk_bytes":32768,)"
           R"("file_key":"","file_nonce":"","file_name":"x","file_size":0,"sha256_plaintext":""})",
           b.endpoint_id),
       b.secret_hex, "unsupported staged-file encryption format"},
      {"size 0", seal_raw(record(R"("file_size":0,"sha256_plaintext":"00")"), b.endpoint_id),
       b.secret_hex, "staging metadata contains invalid file parameters"},
      {"kind folder", seal_raw(record(good_tail + R"(,"kind":"folder")"), b.endpoint_id),
       b.secret_hex, "unsupported staged content kind"},
  };
  for (const Case& c : cases) {
    auto r = staging::open_metadata(c.sealed, c.secret);
    ASSERT_FALSE(r) << c.what;
    // An empty expectation means that only the common prefix is fixed and the parser's wording
    // after it is left open.
    if (c.error.empty()) {
      EXPECT_EQ(r.error().chain().rfind(invalid, 0), 0u) << c.what << ": " << r.error().chain();
    } else {
      EXPECT_EQ(r.error().chain().substr(0, c.error.size()), c.error) << c.what;
    }
  }
  // This record names neither kind nor transfer_id, which pins their defaults. It also opens with
  // a two-digit hash: the form of the hash is not checked at this stage.
  auto opened = staging::open_metadata(good, b.secret_hex);
  ASSERT_TRUE(opened) << opened.error().chain();
  EXPECT_EQ(opened->kind, "file");
  EXPECT_EQ(opened->transfer_id, "");
}

}  // namespace
