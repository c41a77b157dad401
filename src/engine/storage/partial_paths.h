// The names of an item's partial data file and its two checkpoint slots, all beside the final
// destination so that the final commit is a rename within one folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine::storage {

struct PartialFilePaths {
  std::filesystem::path partial;  // "<name>.part"
  std::filesystem::path meta0;    // "<name>.part.meta0"
  std::filesystem::path meta1;    // "<name>.part.meta1"
};

// The name of the partial data file of a final name ("<name>.part"); the checkpoint slots add
// ".meta0" and ".meta1" to it.
std::string partial_file_name(std::string_view final_name);

// Pure; a final name of more than 200 bytes is replaced by ".raroruvud-" and its SHA-256 in hex.
PartialFilePaths partial_file_paths(const std::filesystem::path& final_path);

}  // namespace engine::storage
