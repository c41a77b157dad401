// A set of texts kept in one buffer and found through an open-addressed table of their indices.
// A batch holds its names and keys by the hundred thousand: a node-based set of strings spends
// some 100 bytes per entry on its nodes and their allocations, this one the text and 24 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace util {

class TextSet {
 public:
  // The index of `text`, added when missing (then `second` is true). Indices count from 0 in the
  // order the texts were added.
  std::pair<uint32_t, bool> insert(std::string_view text);
  std::optional<uint32_t> find(std::string_view text) const;
  // Room for `count` texts without growing the table on the way.
  void reserve(size_t count);
  bool contains(std::string_view text) const { return find(text).has_value(); }
  std::string_view operator[](uint32_t index) const;
  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }

 private:
  // The slot that holds `text`, or the empty slot where it would go.
  size_t slot_of(std::string_view text, uint64_t hash) const;
  void grow();
  void rehash(size_t slot_count);

  std::string text_;
  std::vector<uint64_t> ends_;
  // 0 for an empty slot, otherwise the index of a text plus one in the low half and the high half
  // of the text's hash in the high half; a power of two in size.
  std::vector<uint64_t> slots_;
};

}  // namespace util
