#include "engine/storage/destination_paths.h"

#include <stdexcept>

namespace engine::storage {

namespace fs = std::filesystem;

DestinationPaths::DestinationPaths(const std::vector<fs::path>& paths) {
  entries_.reserve(paths.size());
  for (const auto& path : paths) push_back(path);
}

DestinationPaths::Entry DestinationPaths::entry_of(const fs::path& path) {
  const fs::path folder = path.parent_path();
  const std::string name = path.filename().native();
  if (!path.has_filename() || (folder / name).native() != path.native()) {
    return Entry{kWhole, names_.insert(path.native()).first};
  }
  auto [index, added] = folder_texts_.insert(folder.native());
  if (added) folders_.push_back(folder);
  return Entry{index, names_.insert(name).first};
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
