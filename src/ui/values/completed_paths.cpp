#include "ui/values/completed_paths.h"

#include <algorithm>

namespace ui {

bool lies_inside(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

bool CompletedPaths::insert(std::string_view path) {
  if (!paths_.insert(path)) return false;
  count(path);
  return true;
}

void CompletedPaths::clear() {
  paths_.clear();
  counts_.inside.assign(folders_.size(), 0);
  counts_.outside = 0;
}

void CompletedPaths::index_folders() const {
  folder_places_.clear();
  folder_lengths_.clear();
  for (size_t i = 0; i < folders_.size(); ++i) {
    folder_places_[folders_[i]].push_back(i);
    folder_lengths_.push_back(folders_[i].size());
  }
  std::sort(folder_lengths_.begin(), folder_lengths_.end());
  folder_lengths_.erase(std::unique(folder_lengths_.begin(), folder_lengths_.end()),
                        folder_lengths_.end());
}

void CompletedPaths::count(std::string_view path) const {
  if (folder_places_.empty()) {
    ++counts_.outside;
    return;
  }
  // The path itself is one of the folders, or lies inside each folder that is its beginning up
  // to one of its '/'.
  auto a_folder_length = [this](size_t length) {
    return std::binary_search(folder_lengths_.begin(), folder_lengths_.end(), length);
  };
  bool named = a_folder_length(path.size()) && folder_places_.contains(path);
  for (size_t slash = path.find('/'); slash != std::string_view::npos;
       slash = path.find('/', slash + 1)) {
    if (!a_folder_length(slash)) continue;
    auto found = folder_places_.find(path.substr(0, slash));
    if (found == folder_places_.end()) continue;
    for (size_t i : found->second) ++counts_.inside[i];
    named = true;
  }
  if (!named) ++counts_.outside;
}

const CompletedPaths::Counts& CompletedPaths::counts(
    const std::vector<std::string>& folders) const {
  if (folders != folders_) {
    folders_ = folders;
    index_folders();
    counts_.inside.assign(folders_.size(), 0);
    counts_.outside = 0;
    paths_.for_each([this](std::string_view path) { count(path); });
  }
  return counts_;
}

}  // namespace ui
