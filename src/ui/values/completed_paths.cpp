#include "ui/values/completed_paths.h"

namespace ui {

bool lies_inside(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

bool CompletedPaths::insert(const std::string& path) {
  if (!paths_.insert(path).second) return false;
  count(path);
  return true;
}

void CompletedPaths::clear() {
  paths_.clear();
  counts_.inside.assign(folders_.size(), 0);
  counts_.outside = 0;
}

void CompletedPaths::count(const std::string& path) const {
  bool named = false;
  for (size_t i = 0; i < folders_.size(); ++i) {
    if (lies_inside(path, folders_[i])) {
      ++counts_.inside[i];
      named = true;
    } else if (path == folders_[i]) {
      named = true;
    }
  }
  if (!named) ++counts_.outside;
}

const CompletedPaths::Counts& CompletedPaths::counts(
    const std::vector<std::string>& folders) const {
  if (folders != folders_) {
    folders_ = folders;
    counts_.inside.assign(folders_.size(), 0);
    counts_.outside = 0;
    for (const auto& path : paths_) count(path);
  }
  return counts_;
}

}  // namespace ui
