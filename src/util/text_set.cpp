#include "util/text_set.h"

#include <functional>

namespace util {

std::string_view TextSet::operator[](uint32_t index) const {
  const uint64_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(text_).substr(begin, ends_[index] - begin);
}

size_t TextSet::slot_of(std::string_view text, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t held = slots_[i];
    if (held == 0 || (*this)[held - 1] == text) return i;
  }
}

std::optional<uint32_t> TextSet::find(std::string_view text) const {
  if (slots_.empty()) return std::nullopt;
  const uint32_t held = slots_[slot_of(text, std::hash<std::string_view>{}(text))];
  if (held == 0) return std::nullopt;
  return held - 1;
}

std::pair<uint32_t, bool> TextSet::insert(std::string_view text) {
  // At most half full, so that a look stays short.
  if ((ends_.size() + 1) * 2 > slots_.size()) grow();
  const size_t slot = slot_of(text, std::hash<std::string_view>{}(text));
  if (slots_[slot] != 0) return {slots_[slot] - 1, false};
  text_.append(text);
  ends_.push_back(text_.size());
  const auto index = static_cast<uint32_t>(ends_.size() - 1);
  slots_[slot] = index + 1;
  return {index, true};
}

void TextSet::grow() {
  slots_.assign(slots_.empty() ? 16 : slots_.size() * 2, 0);
  for (uint32_t index = 0; index < ends_.size(); ++index) {
    const std::string_view text = (*this)[index];
    const size_t mask = slots_.size() - 1;
    size_t i = std::hash<std::string_view>{}(text)&mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = index + 1;
  }
}

}  // namespace util
