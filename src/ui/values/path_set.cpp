#include "ui/values/path_set.h"

#include <functional>

namespace ui {
namespace {

uint32_t hash_of(std::string_view path) {
  return uint32_t(std::hash<std::string_view>{}(path));
}

}  // namespace

size_t PathSet::slot_of(std::string_view path, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint64_t held = slots_[slot];
    if (held == 0) return slot;
    if (uint32_t(held >> 32) == hash && text_of(entries_[uint32_t(held) - 1]) == path) return slot;
  }
}

void PathSet::grow() {
  rehash(slots_.empty() ? 64 : slots_.size() * 2);
}

void PathSet::reserve(size_t paths, size_t path_length) {
  const size_t entries = entries_.size() + paths;
  entries_.reserve(entries);
  text_.reserve(text_.size() + paths * path_length);
  size_t size = slots_.empty() ? 64 : slots_.size();
  while ((entries + 1) * 2 > size) size *= 2;
  if (size > slots_.size()) rehash(size);
}

void PathSet::rehash(size_t size) {
  std::vector<uint64_t> table(size, 0);
  const size_t mask = table.size() - 1;
  for (uint64_t held : slots_) {
    if (held == 0) continue;
    size_t slot = (held >> 32) & mask;
    while (table[slot] != 0) slot = (slot + 1) & mask;
    table[slot] = held;
  }
  slots_ = std::move(table);
}

bool PathSet::insert(std::string_view path) {
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  const uint32_t hash = hash_of(path);
  const size_t slot = slot_of(path, hash);
  if (slots_[slot] != 0) return false;
  entries_.push_back({text_.size(), path.size()});
  text_.append(path);
  slots_[slot] = uint64_t(hash) << 32 | uint32_t(entries_.size());
  return true;
}

void PathSet::prefetch(std::string_view path) const {
  if (!slots_.empty()) __builtin_prefetch(&slots_[hash_of(path) & (slots_.size() - 1)]);
}

bool PathSet::contains(std::string_view path) const {
  return !slots_.empty() && slots_[slot_of(path, hash_of(path))] != 0;
}

void PathSet::clear() {
  // The storage goes with the paths: a finished large transfer's set should not hold its size.
  std::string().swap(text_);
  std::vector<Entry>().swap(entries_);
  std::vector<uint64_t>().swap(slots_);
}

std::set<std::string> PathSet::sorted() const {
  std::set<std::string> paths;
  for_each([&](std::string_view path) { paths.emplace(path); });
  return paths;
}

}  // namespace ui
