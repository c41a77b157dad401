#include "util/text_set.h"

#include <functional>

namespace util {

std::string_view TextSet::operator[](uint32_t index) const {
  const uint64_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(text_).substr(begin, ends_[index] - begin);
}

namespace {

uint64_t hash_of(std::string_view text) {
  return std::hash<std::string_view>{}(text);
}

// The bits of a hash kept in a slot beside the index: the slot is chosen by the low bits.
uint64_t tag_of(uint64_t hash) {
  return hash & 0xFFFF'FFFF'0000'0000u;
}

uint32_t index_in(uint64_t slot) {
  return static_cast<uint32_t>(slot) - 1;
}

}  // namespace

size_t TextSet::slot_of(std::string_view text, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  const uint64_t tag = tag_of(hash);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t held = slots_[i];
    if (held == 0) return i;
    // Only a text whose tag matches is read: the texts are spread over a large buffer, and most
    // looks in a large set are for texts it does not hold.
    if (tag_of(held) == tag && (*this)[index_in(held)] == text) return i;
  }
}

std::optional<uint32_t> TextSet::find(std::string_view text) const {
  if (slots_.empty()) return std::nullopt;
  const uint64_t held = slots_[slot_of(text, hash_of(text))];
  if (held == 0) return std::nullopt;
  return index_in(held);
}

std::pair<uint32_t, bool> TextSet::insert(std::string_view text) {
  // At most half full, so that a look stays short.
  if ((ends_.size() + 1) * 2 > slots_.size()) grow();
  const uint64_t hash = hash_of(text);
  const size_t slot = slot_of(text, hash);
  if (slots_[slot] != 0) return {index_in(slots_[slot]), false};
  text_.append(text);
  ends_.push_back(text_.size());
  const auto index = static_cast<uint32_t>(ends_.size() - 1);
  slots_[slot] = tag_of(hash) | (uint64_t{index} + 1);
  return {index, true};
}

void TextSet::reserve(size_t count) {
  ends_.reserve(count);
  size_t wanted = 16;
  while (wanted < count * 2) wanted *= 2;
  if (wanted > slots_.size()) rehash(wanted);
}

void TextSet::grow() {
  rehash(slots_.empty() ? 16 : slots_.size() * 2);
}

void TextSet::rehash(size_t slot_count) {
  slots_.assign(slot_count, 0);
  const size_t mask = slots_.size() - 1;
  for (uint32_t index = 0; index < ends_.size(); ++index) {
    const uint64_t hash = hash_of((*this)[index]);
    size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = tag_of(hash) | (uint64_t{index} + 1);
  }
}

}  // namespace util
