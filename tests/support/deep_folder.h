// A real folder whose path has an exact length, for tests of names near the path limit.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

namespace test_support {

// Creates the folder below `base` (components of at most 200 bytes) whose path is exactly
// `length` bytes long, and returns it.
inline std::filesystem::path folder_of_length(const std::filesystem::path& base, size_t length) {
  std::filesystem::path folder = base;
  while (folder.native().size() < length) {
    const size_t left = length - folder.native().size() - 1;
    // No component shorter than two bytes is left for the next round.
    const size_t take = left <= 200 ? left : std::min<size_t>(200, left - 2);
    folder /= std::string(take, 'd');
  }
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace test_support
