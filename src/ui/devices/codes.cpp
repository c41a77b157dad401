/*
 * Checks device names and makes the codes devices are known by. Favorite names are measured in
 * user-perceived characters, found by Qt's boundary finder, and device names in code points.
 * Identity codes are derived from a SHA-256 digest, so the same key text gives the same code.
 */
#include "ui/devices/codes.h"

#include <sodium.h>

#include <QString>
#include <QTextBoundaryFinder>

#include <vector>

#include "core/identity.h"
#include "service/room_code.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace ui {
namespace {

std::u32string trimmed_code_points(std::string_view text) {
  return utf8::decode_lossy(util::trim(text));
}

// The byte offsets in the UTF-8 text where its user-perceived characters end, in order.
std::vector<size_t> grapheme_ends(std::string_view text) {
  QString string = QString::fromUtf8(text.data(), qsizetype(text.size()));
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
  std::vector<size_t> ends;
  size_t bytes = 0;
  qsizetype from = 0;
  for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
    // Qt's positions count UTF-16 units, so each piece is encoded again to get its length in
    // bytes. For "e" with a combining accent followed by "a", the boundaries 2 and 3 become the
    // byte ends 3 and 4.
    bytes += size_t(string.mid(from, at - from).toUtf8().size());
    ends.push_back(bytes);
    from = at;
  }
  return ends;
}

}  // namespace

bool is_valid_favorite_device_name(std::string_view name) {
  std::string_view trimmed = util::trim(name);
  if (trimmed.empty() || grapheme_count(trimmed) > 20) return false;
  for (char32_t c : utf8::decode_lossy(trimmed))
    if (utf8::is_control(c)) return false;
  return true;
}

size_t grapheme_count(std::string_view text) {
  return grapheme_ends(text).size();
}

std::string first_graphemes(std::string_view text, size_t limit) {
  auto ends = grapheme_ends(text);
  if (ends.size() <= limit) return utf8::encode(utf8::decode_lossy(text));
  // A limit of 0 has no preceding end to look up and keeps nothing. For "abc" and limit 2 the ends
  // are 1, 2, 3, so ends[1] = 2 keeps "ab".
  std::string_view kept = text.substr(0, limit == 0 ? 0 : ends[limit - 1]);
  return utf8::encode(utf8::decode_lossy(kept));
}

bool is_valid_device_name(std::string_view name) {
  auto points = trimmed_code_points(name);
  // Code points are counted here, so a letter with a separate combining accent uses two of the 64.
  if (points.empty() || points.size() > 64) return false;
  for (char32_t c : points)
    if (utf8::is_control(c)) return false;
  return true;
}

bool is_valid_identity_code(std::string_view code) {
  return room::is_identity_code(code);
}

std::string identity_code_from_key_hex(std::string_view key_hex) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  unsigned char digest[crypto_hash_sha256_BYTES];
  // The hash covers the hex characters as given, not the bytes they stand for, so upper and lower
  // case give different codes.
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(key_hex.data()),
                     key_hex.size());
  std::string code;
  // The alphabet has 32 characters and 256 is a multiple of 32, so each is equally likely. A
  // digest byte of 40 gives 40 % 32 = 8, the letter J.
  for (size_t i = 0; i < 10; ++i) code += kAlphabet[digest[i] % 32];
  return code;
}

// The key only lends its randomness; it is not kept.
std::string new_identity_code() {
  return identity_code_from_key_hex(engine::generate_secret_key_hex());
}

// Keeps ASCII letters, raised to upper case, and digits, so "ab-12 c" becomes "AB12C". The length
// is not checked, and the result may be empty.
std::string normalize_pairing_code(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
  }
  return out;
}

}  // namespace ui
