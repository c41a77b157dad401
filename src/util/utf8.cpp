/*
 * Converts between UTF-8 bytes and code points, with decode_at() as the one place that judges a
 * multi-byte sequence. A bad sequence costs one byte and becomes U+FFFD, so the loops over a text
 * move forward on any input.
 */
#include "util/utf8.h"

#include <cstdint>
#include <cstring>

namespace utf8 {

// `pos` must be below the text's size, as the first byte is read unchecked.
std::pair<char32_t, size_t> decode_at(std::string_view s, size_t pos) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t b0 = byte(pos);
  if (b0 < 0x80) return {b0, 1};
  size_t need;
  char32_t cp;
  char32_t min;
  // 0xC0 and 0xC1 could only start overlong forms, and bytes above 0xF4 only values past U+10FFFF.
  // They end in the last branch, as does a stray continuation byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {0xFFFD, 1};
  }
  // `pos + need` is the index of the last byte required, so a sequence cut off by the end of the
  // text stops here.
  if (pos + need >= s.size()) return {0xFFFD, 1};
  for (size_t i = 1; i <= need; ++i) {
    uint8_t b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 gives 0, below the minimum of 0x800, and
  // ED A0 80 gives the surrogate U+D800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1};
  return {cp, need + 1};
}

size_t previous_boundary(std::string_view s, size_t end) {
  size_t start = end - 1;
  size_t steps = 0;
  while (start > 0 && steps < 3 && (static_cast<uint8_t>(s[start]) & 0xC0) == 0x80) {
    --start;
    ++steps;
  }
  auto [c, len] = decode_at(s, start);
  (void)c;
  // The candidate counts only if it ends exactly at `end`. For 'a' followed by a stray 0x80 and
  // `end` 2, the walk reaches 0, but 'a' ends at 1, so the stray byte stands alone at 1.
  if (start + len == end) return start;
  return end - 1;
}

std::u32string decode_lossy(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto [c, len] = decode_at(s, i);
    out.push_back(c);
    i += len;
  }
  return out;
}

bool is_valid(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    // ASCII needs no decoding: nearly every line an engine child prints is ASCII only, eight
    // bytes at a time.
    for (uint64_t word; i + 8 <= s.size(); i += 8) {
      std::memcpy(&word, s.data() + i, 8);
      // A set high bit means a non-ASCII byte somewhere in the word; the next loop walks up to it.
      if (word & 0x8080808080808080ull) break;
    }
    while (i < s.size() && static_cast<uint8_t>(s[i]) < 0x80) ++i;
    if (i == s.size()) break;
    auto [c, len] = decode_at(s, i);
    // A U+FFFD really present in the text takes three bytes, the substitute for a bad byte only
    // one.
    if (c == 0xFFFD && !(len == 3 && s.substr(i, 3) == "\xEF\xBF\xBD")) return false;
    i += len;
  }
  return true;
}

std::string to_valid(std::string_view s) {
  if (is_valid(s)) return std::string(s);
  return encode(decode_lossy(s));
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append(out, c);
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Overlaps with is_white_space(): tab, line feed and U+0085 belong to both.
bool is_control(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

bool is_bidi_or_format(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x206F);
}

}  // namespace utf8
