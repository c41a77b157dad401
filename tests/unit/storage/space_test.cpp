/*
 * Checks where message payloads are stored and whether the free-space check reports a shortage for
 * a list of incoming items. Kinds, sizes, skip flags and bytes already kept are parallel sequences
 * matched by index, and the answer is either empty or a shortage with needed and available bytes.
 * Sizes are derived from the free space measured at run time, so the tests work on volumes of
 * different sizes. The home folder is pointed into the temporary folder, which puts both
 * destinations on one volume.
 */
#include "engine/storage/space.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support.h"

namespace {

namespace fs = std::filesystem;
namespace blocking = engine::storage::blocking;
using engine::ItemKind;
using engine::storage::message_payload_base_directory;
using engine::storage::message_payload_directory;
using engine::storage::SpaceShortage;
using storage_test::ScopedHome;
using storage_test::TempDir;

// Free bytes for an unprivileged process: f_bavail counts blocks of f_frsize bytes, and the cast
// widens the count before multiplying. If statvfs fails, the zeroed struct yields 0, and the
// ASSERT_GT in the callers then ends the test.
uint64_t available_at(const fs::path& path) {
  struct statvfs vfs {};
  EXPECT_EQ(::statvfs(path.c_str(), &vfs), 0);
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

TEST(MessageStorage, LivesInTheUsersDataFolder) {
  TempDir dir;
  const fs::path home = dir / "home";
  // An unset or empty HOME stands for this user's own folder in the temporary folder.
  const fs::path fallback = engine::storage::private_home_fallback();
  // Computed once before the loop; the cases change HOME and XDG_DATA_HOME, and the temporary
  // folder depends on neither.
  EXPECT_EQ(fallback, fs::temp_directory_path() / ("RarorUvud-" + std::to_string(::geteuid())));
  struct Case {
    std::string name;
    std::optional<std::string> home;
    std::optional<std::string> data_home;
    fs::path base;
  };
  // nullopt stands for an unset variable and "" for one that is set but empty. A relative
  // XDG_DATA_HOME is ignored like an empty one, while an absolute one wins even without HOME.
  const std::vector<Case> cases = {
      {"HOME only", home.string(), std::nullopt, home / ".local" / "share"},
      {"absolute XDG_DATA_HOME", home.string(), (dir / "data").string(), dir / "data"},
      {"empty XDG_DATA_HOME", home.string(), "", home / ".local" / "share"},
      {"relative XDG_DATA_HOME", home.string(), "data", home / ".local" / "share"},
      {"neither", std::nullopt, std::nullopt, fallback / ".local" / "share"},
      {"empty HOME", "", std::nullopt, fallback / ".local" / "share"},
      {"empty HOME and XDG_DATA_HOME", "", "", fallback / ".local" / "share"},
      {"XDG_DATA_HOME without HOME", std::nullopt, (dir / "data").string(), dir / "data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Scoped to one iteration, so no case sees the variables of the one before.
    storage_test::ScopedEnv home_env("HOME", c.home);
    storage_test::ScopedEnv data_env("XDG_DATA_HOME", c.data_home);
    EXPECT_EQ(message_payload_base_directory(), c.base);
    EXPECT_EQ(message_payload_directory(), c.base / "RarorUvud" / "Messages");
  }
}

TEST(DestinationSpace, NothingToWriteNeedsNoMeasurement) {
  TempDir dir;
  ScopedHome home(dir.path());
  // The folder does not exist and nothing is measured at all.
  auto result = blocking::destination_space_failure(
      "/no/such/receive/folder", {ItemKind::Directory, ItemKind::File, ItemKind::Text},
      {0, UINT64_MAX, UINT64_MAX}, {false, true, true});
  ASSERT_TRUE(result) << result.error().chain();
  EXPECT_EQ(*result, std::nullopt);
}

TEST(DestinationSpace, NeedsOfOneVolumeAddUp) {
  TempDir dir;
  ScopedHome home(dir.path());
  const uint64_t available = available_at(dir.path());
  ASSERT_GT(available, 2u);
  // Neither level exists, so the free space has to be taken from a folder above them.
  const fs::path receive = dir / "not-yet-created" / "recv";

  auto fits = blocking::destination_space_failure(receive, {ItemKind::File, ItemKind::Image},
                                                  {available / 4, available / 4}, {false, false});
  ASSERT_TRUE(fits) << fits.error().chain();
  EXPECT_EQ(*fits, std::nullopt);

  // Each part fits alone; together they do not, since both folders are on this volume. The
  // margins are wide because tests running beside this one write and delete files on the volume.
  const uint64_t part = available / 8 * 5;
  auto short_volume = blocking::destination_space_failure(receive, {ItemKind::File, ItemKind::Text},
                                                          {part, part}, {false, false});
  ASSERT_TRUE(short_volume) << short_volume.error().chain();
  ASSERT_TRUE(short_volume->has_value());
  EXPECT_EQ((*short_volume)->needed, 2 * part);
  EXPECT_LT((*short_volume)->available, (*short_volume)->needed);

  // A wrapping sum of UINT64_MAX - 1 and 5 would be 3 and seem to fit, so the sum has to stop at
  // UINT64_MAX.
  auto saturated = blocking::destination_space_failure(receive, {ItemKind::File, ItemKind::File},
                                                       {UINT64_MAX - 1, 5}, {false, false});
  ASSERT_TRUE(saturated);
  ASSERT_TRUE(saturated->has_value());
  EXPECT_EQ((*saturated)->needed, UINT64_MAX);

  // The second item has no flag and is left out of the sum, so its UINT64_MAX size causes no
  // shortage.
  auto shorter_sequences = blocking::destination_space_failure(
      receive, {ItemKind::File, ItemKind::File}, {1, UINT64_MAX}, {false});
  ASSERT_TRUE(shorter_sequences);
  EXPECT_EQ(*shorter_sequences, std::nullopt);
}

// A resumed item already holds part of its bytes in its partial file: only the rest needs room.
TEST(DestinationSpace, BytesAlreadyInAPartialFileAreNotAskedForAgain) {
  TempDir dir;
  ScopedHome home(dir.path());
  const uint64_t available = available_at(dir.path());
  // Above 8, quarter / 2 is at least 1, so the "too little kept" case really keeps something.
  ASSERT_GT(available, 8u);
  const uint64_t quarter = available / 4;
  const uint64_t more_than_free = available + quarter;
  struct Case {
    std::string name;
    std::vector<ItemKind> kinds;
    std::vector<uint64_t> sizes;
    std::vector<uint64_t> partial_bytes;
    std::optional<uint64_t> needed;  // none: no shortage
  };
  // With 800 bytes free, quarter is 200 and more_than_free 1000. Keeping 400 leaves 600, which
  // fits; keeping 100 leaves 900, which does not. A kept count above the size is capped at 1000,
  // so that item needs 0 and the other 400; uncapped, the subtraction would wrap. In the two-item
  // shortage, 600 + 1000 gives 1600.
  const std::vector<Case> cases = {
      {"nothing on disk yet", {ItemKind::File}, {more_than_free}, {0}, more_than_free},
      {"the rest fits", {ItemKind::File}, {more_than_free}, {2 * quarter}, std::nullopt},
      {"too little kept",
       {ItemKind::File},
       {more_than_free},
       {quarter / 2},
       more_than_free - quarter / 2},
      {"a text item likewise", {ItemKind::Text}, {more_than_free}, {2 * quarter}, std::nullopt},
      {"kept bytes beyond the size count as the size",
       {ItemKind::File, ItemKind::File},
       {more_than_free, 2 * quarter},
       {UINT64_MAX, 0},
       std::nullopt},
      {"only the item's own bytes are subtracted",
       {ItemKind::File, ItemKind::File},
       {more_than_free, more_than_free},
       {2 * quarter, 0},
       2 * more_than_free - 2 * quarter},
      {"missing entries count as nothing kept",
       {ItemKind::File},
       {more_than_free},
       {},
       more_than_free},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One false flag per item is needed here, because an item without a flag would drop out of the
    // sum.
    auto result = blocking::destination_space_failure(
        dir / "recv", c.kinds, c.sizes, std::vector<bool>(c.kinds.size(), false), c.partial_bytes);
    ASSERT_TRUE(result) << result.error().chain();
    if (!c.needed) {
      EXPECT_EQ(*result, std::nullopt);
    } else {
      ASSERT_TRUE(result->has_value());
      EXPECT_EQ((*result)->needed, *c.needed);
    }
  }
}

}  // namespace
