#include "util/text_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Against a std::set over texts that share prefixes, differ only at the end, hold NUL bytes or are
// empty, through many growths of the table.
TEST(TextSet, FindsWhatWasAddedOnceEach) {
  util::TextSet set;
  std::set<std::string> expected;
  std::vector<std::string> order;
  auto add = [&](const std::string& text) {
    auto [index, added] = set.insert(text);
    EXPECT_EQ(added, expected.insert(text).second) << text;
    if (added) order.push_back(text);
    EXPECT_EQ(set[index], text);
  };
  add("");
  add(std::string("a\0b", 3));
  add(std::string("a\0c", 3));
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 5000; ++i) add("folder/f" + std::to_string(i) + ".bin");
    for (int i = 0; i < 5000; i += 7) add("folder/f" + std::to_string(i) + ".bin.part");
  }
  EXPECT_EQ(set.size(), expected.size());
  for (uint32_t i = 0; i < order.size(); ++i) EXPECT_EQ(set[i], order[i]);
  for (const auto& text : expected) EXPECT_TRUE(set.contains(text)) << text;
  for (const char* missing : {"a", "folder/f5000.bin", "folder/f1.bin.par", "folder/f0.bin "}) {
    EXPECT_FALSE(set.contains(missing)) << missing;
  }
  EXPECT_FALSE(util::TextSet().contains(""));
}

}  // namespace
