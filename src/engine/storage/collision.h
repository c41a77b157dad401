// Collision keys of receive storage: names that differ only in letter case or Unicode composition
// get the same key, so they are treated as the same name, as a case-insensitive, normalising file
// system would.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine::storage {

// Unicode normalisation form D of `text`; the text unchanged when it cannot be normalised.
std::string normalize_for_collision(std::string_view text);
// The key of one name: full Unicode lower-casing of its form D.
std::string destination_component_key(std::string_view name);
// The key of a whole path: its bytes decoded lossily as UTF-8, then as for one name.
std::string destination_path_key(const std::filesystem::path& path);

// The keys of entries of one folder, equal to `destination_path_key(folder / name)`: lossy
// decoding, decomposition and lower-casing all stop at a separator, so the folder's key is made
// once and each entry's key from its own name alone. A batch keys every destination and its
// partial files several times, and the folder part is most of each path.
class FolderKeys {
 public:
  explicit FolderKeys(const std::filesystem::path& folder);
  std::string of(std::string_view name) const;

 private:
  std::string prefix_;  // the folder's key ending in a separator; empty for no folder
};

}  // namespace engine::storage
