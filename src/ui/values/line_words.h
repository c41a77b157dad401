// The words of the engine children's output lines: prefix and part tests, ASCII lower case, the
// pieces between separators, the first word and unsigned numbers. The line interpreter and the
// failure classifier read lines with the same words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/encoding.h"

namespace ui::line_forms {

bool starts_with(std::string_view text, std::string_view prefix);
bool contains(std::string_view text, std::string_view part);
// The text with A-Z lowered and every other byte kept.
using util::lower_ascii;
// The pieces between the separators; an empty piece counts.
std::vector<std::string_view> split(std::string_view text, std::string_view separator);
// The first white-space-separated word.
std::string_view first_word(std::string_view text);
// An unsigned decimal as the engine writes it: an optional "+", digits only, no overflow.
std::optional<uint64_t> number(std::string_view text);

}  // namespace ui::line_forms
