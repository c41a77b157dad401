#include "engine/storage/destination_paths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::storage::DestinationPaths;

// Every path comes back byte for byte, also those that folder / name would spell otherwise, and a
// moved item takes its new path.
TEST(DestinationPaths, GiveBackEveryPathAsItWasAdded) {
  const std::vector<fs::path> paths = {
      "/r/photos/a.jpg",
      "/r/photos/b.jpg",
      "/r/notes/a.jpg",
      "/r//doubled",
      "/r/dir/",
      "/r/photos/a.jpg",
      "relative/x",
      "/",
      "/r/Caf\xc3\xa9/bro\xe2\x82",
      "top",
  };
  DestinationPaths kept(paths);
  ASSERT_EQ(kept.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(kept[i].native(), paths[i].native()) << i;
  std::vector<fs::path> iterated;
  for (const auto& path : kept) iterated.push_back(path);
  EXPECT_EQ(iterated, paths);
  EXPECT_EQ(kept.front(), paths.front());
  EXPECT_EQ(kept.back(), paths.back());
  EXPECT_THROW((void)kept.at(paths.size()), std::out_of_range);

  kept.replace(1, "/r/photos/b(1).jpg");
  EXPECT_EQ(kept[1].native(), "/r/photos/b(1).jpg");
  EXPECT_EQ(kept[0].native(), "/r/photos/a.jpg");
  kept.push_back("/r/photos/c.jpg");
  EXPECT_EQ(kept.back().native(), "/r/photos/c.jpg");
}

}  // namespace
