#include <gtest/gtest.h>

#include <string>

#include "fs/fs_traits.h"

namespace {

using engine::storage::kCharactersPerName;
using engine::storage::refused_characters;

// The characters a file system refuses are found with few names: one per group of characters
// that it takes whole, a few more per refused character; and no name asked for is longer than a
// group.
TEST(RefusedCharacters, FoundWithFewNamesOfBoundedLength) {
  struct Case {
    std::string name;
    std::u32string chars;
    std::u32string refused_by_the_disk;
    size_t most_names;
  };
  std::u32string many;
  for (char32_t c = 0x4E00; c < 0x4E00 + 200; ++c) many += c;
  const Case cases[] = {
      {"none refused", many, U"", 9},
      {"nothing to try", U"", U"", 0},
      {"one refused", many, U"\u4E10", 9 + 2 * 5},
      {"two in one group", U" ()#\u00e9\u20ac\u65e5", U"#\u20ac", 1 + 2 * 3 + 2},
      {"all refused", U":?*", U":?*", 5},
  };
  for (const auto& c : cases) {
    size_t names = 0;
    size_t longest = 0;
    auto taken = [&](std::u32string_view chars) {
      ++names;
      longest = std::max(longest, chars.size());
      return chars.find_first_of(c.refused_by_the_disk) == std::u32string_view::npos;
    };
    EXPECT_EQ(refused_characters(c.chars, taken), c.refused_by_the_disk) << c.name;
    EXPECT_LE(names, c.most_names) << c.name;
    EXPECT_LE(longest, kCharactersPerName) << c.name;
  }
}

}  // namespace
