// Identity codes, pairing codes and device names, and their checks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ui/state/app_state.h"

namespace ui {

// Trimmed: not empty, at most 64 characters, no control character.
bool is_valid_device_name(std::string_view name);
// Trimmed: not empty, at most 20 user-perceived characters, no control character.
bool is_valid_favorite_device_name(std::string_view name);
// The first `limit` user-perceived characters of the text; a combined character is never cut.
std::string first_graphemes(std::string_view text, size_t limit);
// The number of user-perceived characters.
size_t grapheme_count(std::string_view text);
// Exactly 10 bytes, each A–Z or 0–9.
bool is_valid_identity_code(std::string_view code);
// 10 characters of A–Z and 2–9 without I, O, 0 and 1, from a fresh random key.
std::string new_identity_code();
// The code a key (as its hex text) stands for: the first 10 bytes of the text's SHA-256, each by
// its low 5 bits an index into the 32-character alphabet.
std::string identity_code_from_key_hex(std::string_view key_hex);
// ASCII letters upper-cased, everything but A–Z and 0–9 dropped.
std::string normalize_pairing_code(std::string_view text);

}  // namespace ui
