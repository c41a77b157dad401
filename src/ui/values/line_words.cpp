#include "ui/values/line_words.h"

#include "util/decimal.h"
#include "util/utf8.h"

namespace ui::line_forms {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.starts_with(prefix);
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  for (size_t start = 0;;) {
    size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + separator.size();
  }
}

std::string_view first_word(std::string_view text) {
  text = util::trim(text);
  size_t end = 0;
  while (end < text.size()) {
    auto [c, length] = utf8::decode_at(text, end);
    if (utf8::is_white_space(c)) break;
    end += length;
  }
  return text.substr(0, end);
}

std::optional<uint64_t> number(std::string_view text) {
  return util::parse_unsigned_decimal(text);
}

}  // namespace ui::line_forms
