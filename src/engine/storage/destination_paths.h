// The destinations of a batch's items. A std::filesystem::path holds each of its components in an
// allocation of its own, some 400 bytes for a file three folders down; a batch of 100,000 items
// holds its destinations from the allocation to its end, so they are kept as one entry per folder
// and the names in one buffer, and a path is made when it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "util/text_set.h"

namespace engine::storage {

class DestinationPaths {
 public:
  DestinationPaths() = default;
  DestinationPaths(const std::vector<std::filesystem::path>& paths);  // NOLINT: a list converts

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::filesystem::path operator[](size_t index) const;
  std::filesystem::path at(size_t index) const;
  std::filesystem::path front() const { return (*this)[0]; }
  std::filesystem::path back() const { return (*this)[size() - 1]; }
  void push_back(const std::filesystem::path& path);
  // Room for `count` paths, each with a name of its own.
  void reserve(size_t count);
  // The item at `index` moves to `path`.
  void replace(size_t index, const std::filesystem::path& path);

  // Input iteration, each path made as it is reached.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::filesystem::path;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::filesystem::path;
    const_iterator(const DestinationPaths* paths, size_t index) : paths_(paths), index_(index) {}
    std::filesystem::path operator*() const { return (*paths_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const DestinationPaths* paths_;
    size_t index_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  // A path is its folder's and its name's: the folder is one of `folders_`, the name one stretch
  // of `names_`. A path that folder / name would not spell byte for byte (a doubled separator,
  // say) is kept whole, under no folder.
  static constexpr uint32_t kWhole = UINT32_MAX;
  struct Entry {
    uint32_t folder = kWhole;
    uint32_t name = 0;  // index into names_
  };
  Entry entry_of(const std::filesystem::path& path);

  util::TextSet folder_texts_;
  std::vector<std::filesystem::path> folders_;  // by the index of their text
  // Names are kept once each: the same name recurs in folder after folder.
  util::TextSet names_;
  std::vector<Entry> entries_;
};

}  // namespace engine::storage
