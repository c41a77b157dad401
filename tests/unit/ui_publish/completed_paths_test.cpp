// The counts a card takes from its finished paths: kept as paths arrive, they must equal a count
// of every path made afresh, whatever order paths and folder names come in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/values/completed_paths.h"
#include "ui/values/path_set.h"

namespace {

bool inside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// Every path walked against the folders, as a card did on every publication.
ui::CompletedPaths::Counts walked(const ui::CompletedPaths& paths,
                                  const std::vector<std::string>& folders) {
  ui::CompletedPaths::Counts counts;
  counts.inside.assign(folders.size(), 0);
  for (const auto& path : paths.paths()) {
    bool named = false;
    for (size_t i = 0; i < folders.size(); ++i) {
      if (inside(path, folders[i])) ++counts.inside[i];
      named = named || path == folders[i] || inside(path, folders[i]);
    }
    if (!named) ++counts.outside;
  }
  return counts;
}

TEST(CompletedPaths, KeptCountsEqualAFreshCount) {
  // Each step adds paths and then asks with a set of folder names.
  struct Step {
    std::vector<std::string> added;
    std::vector<std::string> folders;
    std::vector<uint64_t> inside;
    uint64_t outside;
  };
  const std::vector<Step> steps = {
      {{"a.txt", "photos/1.png"}, {}, {}, 2},
      // The folder becomes known after some of its files: they move from outside to inside.
      {{"photos/2.png"}, {"photos"}, {2}, 1},
      // A repeated path counts once; the folder's own name is neither inside nor outside; a
      // name that only begins like the folder is outside.
      {{"photos/2.png", "photos", "photos-old/x", "photos/sub/3.png"}, {"photos"}, {3}, 2},
      {{"docs/r.md"}, {"docs", "photos"}, {1, 3}, 2},
      // Asked again with the first names after more paths came in.
      {{"docs/s.md", "b.txt"}, {"photos"}, {3}, 5},
      // A folder inside another, and a name given twice: each counts what lies inside it.
      {{"photos/sub/4.png"}, {"photos/sub", "photos", "photos"}, {2, 4, 4}, 5},
  };
  ui::CompletedPaths paths;
  for (size_t n = 0; n < steps.size(); ++n) {
    const Step& step = steps[n];
    for (const auto& path : step.added) paths.insert(path);
    const auto& counts = paths.counts(step.folders);
    const auto fresh = walked(paths, step.folders);
    EXPECT_EQ(counts.inside, step.inside) << "step " << n;
    EXPECT_EQ(counts.outside, step.outside) << "step " << n;
    EXPECT_EQ(counts.inside, fresh.inside) << "step " << n;
    EXPECT_EQ(counts.outside, fresh.outside) << "step " << n;
  }
  EXPECT_FALSE(paths.insert("b.txt"));
  paths.clear();
  EXPECT_TRUE(paths.empty());
  EXPECT_EQ(paths.counts({"photos"}).inside, std::vector<uint64_t>{0});
  paths.insert("photos/9.png");
  EXPECT_EQ(paths.counts({"photos"}).inside, std::vector<uint64_t>{1});
  EXPECT_EQ(paths.counts({"photos"}).outside, 0u);
}

// Through many growths of its table, and room made for more in the middle of them, every path
// stays found once, a near miss is not found, and an emptied set starts afresh.
TEST(PathSet, KeepsEveryPathOnceThroughGrowth) {
  ui::PathSet set;
  constexpr int kPaths = 10'000;
  for (int i = 0; i < kPaths; ++i) {
    // Room for more than will come, less, and none: the paths already there are kept each time.
    if (i == 100) set.reserve(5'000, 6);
    if (i == 6'000) set.reserve(10, 1);
    if (i == 7'000) set.reserve(0, 0);
    ASSERT_TRUE(set.insert("d/f" + std::to_string(i))) << i;
    if (i == 100 || i == 6'000) {
      ASSERT_TRUE(set.contains("d/f0")) << i;
    }
  }
  EXPECT_TRUE(set.insert(""));
  for (int i = 0; i < kPaths; i += 7) EXPECT_FALSE(set.insert("d/f" + std::to_string(i))) << i;
  EXPECT_FALSE(set.insert(""));
  EXPECT_EQ(set.size(), size_t(kPaths) + 1);
  struct Probe {
    std::string path;
    bool found;
  };
  const std::vector<Probe> probes = {
      {"d/f0", true},   {"d/f9999", true}, {"", true},      {"d/f10000", false},
      {"d/f1 ", false}, {"d/f", false},    {"D/f1", false}, {"d/f01", false},
  };
  for (const auto& probe : probes) EXPECT_EQ(set.contains(probe.path), probe.found) << probe.path;
  const auto sorted = set.sorted();
  EXPECT_EQ(sorted.size(), size_t(kPaths) + 1);
  EXPECT_EQ(*sorted.begin(), "");
  EXPECT_EQ(*std::next(sorted.begin()), "d/f0");
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains("d/f0"));
  EXPECT_TRUE(set.insert("d/f0"));
  EXPECT_EQ(set.size(), 1u);
}

}  // namespace
