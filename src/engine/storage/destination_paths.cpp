#include "engine/storage/destination_paths.h"

#include <stdexcept>

namespace engine::storage {

namespace fs = std::filesystem;

DestinationPaths::DestinationPaths(const std::vector<fs::path>& paths) {
  entries_.reserve(paths.size());
  for (const auto& path : paths) push_back(path);
}

DestinationPaths::Entry DestinationPaths::entry_of(const fs::path& path) {
  // The common form, "<folder>/<name>" with a single separator, is split as text: splitting it
  // as a path makes every component of it anew.
  const std::string& text = path.native();
  const size_t slash = text.rfind('/');
  if (slash != std::string::npos && slash > 0 && slash + 1 < text.size() &&
      text[slash - 1] != '/') {
    const std::string_view folder(text.data(), slash);
    auto [index, added] = folder_texts_.insert(folder);
    if (added) folders_.emplace_back(folder);
    return Entry{index, names_.insert(std::string_view(text).substr(slash + 1)).first};
  }
  const fs::path folder = path.parent_path();
  const std::string name = path.filename().native();
  if (!path.has_filename() || (folder / name).native() != path.native()) {
    return Entry{kWhole, names_.insert(path.native()).first};
  }
  auto [index, added] = folder_texts_.insert(folder.native());
  if (added) folders_.push_back(folder);
  return Entry{index, names_.insert(name).first};
}

void DestinationPaths::reserve(size_t count) {
  entries_.reserve(count);
  names_.reserve(count);
}

void DestinationPaths::push_back(const fs::path& path) {
  entries_.push_back(entry_of(path));
}

void DestinationPaths::replace(size_t index, const fs::path& path) {
  entries_.at(index) = entry_of(path);
}

fs::path DestinationPaths::operator[](size_t index) const {
  const Entry& entry = entries_[index];
  const std::string_view name = names_[entry.name];
  if (entry.folder == kWhole) return fs::path(name);
  return folders_[entry.folder] / name;
}

fs::path DestinationPaths::at(size_t index) const {
  if (index >= entries_.size()) throw std::out_of_range("destination index out of range");
  return (*this)[index];
}

}  // namespace engine::storage
