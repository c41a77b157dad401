// Hex, base64 (standard and URL-safe, strict), SHA-256, ASCII lower case and the quoted form of a
// text for messages.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace util {

using Bytes = std::vector<uint8_t>;

// Lower-case hex, two digits per byte.
std::string hex(std::span<const uint8_t> bytes);
inline std::string hex(std::string_view bytes) {
  return hex(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Only A–Z change: the texts compared this way are protocol words and error chains, whose other
// bytes must stay as they are.
std::string lower_ascii(std::string_view text);

enum class Base64Alphabet { Standard, UrlSafe };

// Encodes with "=" padding when `pad` is set.
std::string base64_encode(std::span<const uint8_t> bytes, Base64Alphabet alphabet, bool pad);
inline std::string base64url_encode(std::span<const uint8_t> bytes) {
  return base64_encode(bytes, Base64Alphabet::UrlSafe, false);
}
inline std::string base64url_encode(std::string_view text) {
  return base64url_encode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Strict decoding: only the alphabet's characters, padding exactly as `pad` says, and canonical
// trailing bits. The error says which byte was wrong.
Result<Bytes> base64_decode(std::string_view text, Base64Alphabet alphabet, bool pad);
inline Result<Bytes> base64url_decode(std::string_view text) {
  return base64_decode(text, Base64Alphabet::UrlSafe, false);
}

using Sha256 = std::array<uint8_t, 32>;
Sha256 sha256(std::span<const uint8_t> bytes);
inline Sha256 sha256(std::string_view text) {
  return sha256(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// A text in double quotes with backslash escapes for quotes, backslashes and control characters,
// as error messages show an offending argument.
std::string quoted(std::string_view text);

// Removes leading and trailing Unicode white space.
std::string_view trim(std::string_view text);

}  // namespace util
