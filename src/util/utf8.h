// UTF-8 walking with lossy decoding, and the character classes the program's line rules need.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace utf8 {

// The code point at byte `pos` and its length in bytes; an invalid sequence yields U+FFFD for one
// byte.
std::pair<char32_t, size_t> decode_at(std::string_view text, size_t pos);
// The start of the character that ends at byte `end` (end > 0).
size_t previous_boundary(std::string_view text, size_t end);
std::u32string decode_lossy(std::string_view text);
// Replaces invalid sequences with U+FFFD.
std::string to_valid(std::string_view text);
bool is_valid(std::string_view text);
void append(std::string& out, char32_t c);
std::string encode(const std::u32string& text);

// Unicode White_Space.
bool is_white_space(char32_t c);
// U+0000–U+001F and U+007F–U+009F.
bool is_control(char32_t c);
// The bidirectional and invisible format characters that lines must not carry raw:
// U+061C, U+200E, U+200F, U+202A–U+202E, U+2066–U+206F.
bool is_bidi_or_format(char32_t c);

}  // namespace utf8
