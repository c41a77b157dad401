// The paths of a transfer's finished items, with how many lie in each of its folders: counted as
// each path arrives, so that a card of 50,000 items does not walk them on every publication.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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
  bool insert(const std::string& path);
  bool contains(const std::string& path) const { return paths_.contains(path); }
  bool empty() const { return paths_.empty(); }
  size_t size() const { return paths_.size(); }
  void clear();
  const std::set<std::string>& paths() const { return paths_; }

  // The counts for these folder names. Asked again with the same names (a card's folders change
  // rarely), it costs nothing; other names count every path once, and then each new one.
  const Counts& counts(const std::vector<std::string>& folders) const;

 private:
  void count(const std::string& path) const;

  std::set<std::string> paths_;
  mutable std::vector<std::string> folders_;
  mutable Counts counts_;
};

}  // namespace ui
