#include "util/encoding.h"

#include <fmt/format.h>

#include "util/utf8.h"

namespace util {

std::string hex(std::span<const uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

namespace {

const char* alphabet_chars(Base64Alphabet alphabet) {
  return alphabet == Base64Alphabet::Standard
             ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
             : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

int decode_char(char c, Base64Alphabet alphabet) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (alphabet == Base64Alphabet::Standard) {
    if (c == '+') return 62;
    if (c == '/') return 63;
  } else {
    if (c == '-') return 62;
    if (c == '_') return 63;
  }
  return -1;
}

}  // namespace

std::string base64_encode(std::span<const uint8_t> bytes, Base64Alphabet alphabet, bool pad) {
  const char* chars = alphabet_chars(alphabet);
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    out.push_back(chars[(v >> 18) & 63]);
    out.push_back(chars[(v >> 12) & 63]);
    out.push_back(chars[(v >> 6) & 63]);
    out.push_back(chars[v & 63]);
  }
  size_t rest = bytes.size() - i;
  if (rest == 1) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    out.push_back(chars[(v >> 18) & 63]);
    out.push_back(chars[(v >> 12) & 63]);
    if (pad) out += "==";
  } else if (rest == 2) {
    uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
    out.push_back(chars[(v >> 18) & 63]);
    out.push_back(chars[(v >> 12) & 63]);
    out.push_back(chars[(v >> 6) & 63]);
    if (pad) out += "=";
  }
  return out;
}

Result<Bytes> base64_decode(std::string_view text, Base64Alphabet alphabet, bool pad) {
  size_t data_len = text.size();
  if (pad) {
    if (text.size() % 4 != 0) return fail("invalid base64 length");
    while (data_len > 0 && text.size() - data_len < 2 && text[data_len - 1] == '=') --data_len;
  }
  if (data_len % 4 == 1) return fail(fmt::format("invalid base64 length {}", text.size()));
  Bytes out;
  out.reserve(data_len / 4 * 3 + 2);
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < data_len; ++i) {
    int v = decode_char(text[i], alphabet);
    if (v < 0)
      return fail(fmt::format("invalid base64 byte {} at offset {}", int(uint8_t(text[i])), i));
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(uint8_t(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  if (acc != 0) return fail("invalid base64: non-zero trailing bits");
  return out;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char32_t c : utf8::decode_lossy(text)) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || utf8::is_bidi_or_format(c)) {
          out += fmt::format("\\u{{{:x}}}", uint32_t(c));
        } else {
          utf8::append(out, c);
        }
    }
  }
  out += "\"";
  return out;
}

std::string_view trim(std::string_view text) {
  // Work on byte offsets so the view stays a slice of the input.
  size_t begin = 0, end = text.size();
  while (begin < end) {
    auto [c, len] = utf8::decode_at(text, begin);
    if (!utf8::is_white_space(c)) break;
    begin += len;
  }
  while (end > begin) {
    size_t start = utf8::previous_boundary(text, end);
    auto [c, len] = utf8::decode_at(text, start);
    if (!utf8::is_white_space(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string lower_ascii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return lowered;
}

}  // namespace util
