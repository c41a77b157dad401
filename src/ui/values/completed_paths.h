// The paths of a transfer's finished items, with how many lie in each of its folders: counted as
// each path arrives, so that a card of 50,000 items does not walk them on every publication.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/values/path_set.h"

namespace ui {

// Whether the manifest path lies inside the folder, at any depth ("photos/a" in "photos", not
// "photos2/a").
bool lies_inside(std::string_view path, std::string_view folder);

class CompletedPaths {
 public:
  struct Counts {
    // Per folder of the last question, in its order: the paths strictly inside that folder.
    std::vector<uint64_t> inside;
    // The paths that are none of the folders and lie in none of them.
    uint64_t outside = 0;
  };

  // False when the path was already there.
  bool insert(std::string_view path);
  bool contains(std::string_view path) const { return paths_.contains(path); }
  void prefetch(std::string_view path) const { paths_.prefetch(path); }
  bool empty() const { return paths_.empty(); }
  size_t size() const { return paths_.size(); }
  void clear();
  void reserve(size_t paths, size_t path_length) { paths_.reserve(paths, path_length); }
  // The paths in order.
  std::set<std::string> paths() const { return paths_.sorted(); }

  // The counts for these folder names. Asked again with the same names (a card's folders change
  // rarely), it costs nothing; other names count every path once, and then each new one.
  const Counts& counts(const std::vector<std::string>& folders) const;

 private:
  void count(std::string_view path) const;
  void index_folders() const;

  PathSet paths_;
  mutable std::vector<std::string> folders_;
  // Each folder name with its places in `folders_`: a path looks up its own beginnings (one per
  // '/' in it) instead of comparing itself with every folder.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  mutable std::unordered_map<std::string, std::vector<size_t>, NameHash, std::equal_to<>>
      folder_places_;
  // The lengths of the folder names, in order: only a beginning of one of them is looked up.
  mutable std::vector<size_t> folder_lengths_;
  mutable Counts counts_;
};

}  // namespace ui
