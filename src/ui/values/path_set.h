// A set of paths kept as one block of text and a table of places in it: a transfer of 50,000
// files adds each of its paths once, and a set of separate strings spent most of that on an
// allocation, a pointer chase and a free per path.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class PathSet {
 public:
  // False when the path was already there.
  bool insert(std::string_view path);
  bool contains(std::string_view path) const;
  // Starts the read of the slot where the path would go, so that its insert a few items later
  // finds the slot in the cache instead of waiting for memory. A set that grows meanwhile only
  // loses the hint.
  void prefetch(std::string_view path) const;
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  void clear();
  // Room for this many more paths of about this length, made at once instead of growing as
  // they come.
  void reserve(size_t paths, size_t path_length);
  // The paths in order.
  std::set<std::string> sorted() const;

  // Calls `each` with every path, in the order they came.
  template <typename Each>
  void for_each(Each&& each) const {
    for (const Entry& entry : entries_) each(text_of(entry));
  }

 private:
  struct Entry {
    uint64_t offset;
    uint64_t length;
  };
  std::string_view text_of(const Entry& entry) const {
    return std::string_view(text_).substr(entry.offset, entry.length);
  }
  // The slot that holds the path, or the empty slot where it would go.
  size_t slot_of(std::string_view path, uint32_t hash) const;
  void grow();
  // A table of `size` slots (a power of two) with every entry in it.
  void rehash(size_t size);

  std::string text_;
  std::vector<Entry> entries_;
  // Open addressing, at most half full: 0 is an empty slot, else the entry's hash in the high
  // half and its index plus one in the low half. A probe passes over another path's slot on its
  // hash alone: the entry, and its text, are read only when the hashes are the same, which for
  // a new path is almost never. Sets of this size outgrow the caches, so each read of an entry
  // was a wait for memory.
  std::vector<uint64_t> slots_;
};

}  // namespace ui
