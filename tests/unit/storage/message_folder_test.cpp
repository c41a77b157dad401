#include "core/message_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support.h"

namespace {

namespace fs = std::filesystem;
using storage_test::ScopedEnv;
using storage_test::TempDir;

// Without a usable HOME the message folder lies in the temporary folder, which every user may write
// to: only a folder of this user's own, that no one else may write to, is ever used there.
TEST(MessageFolderFallback, IsThisUsersOwnFolderOnly) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root, to leave a folder of another user";
  enum class Before { Nothing, Folder, Link, File };
  struct Case {
    std::string name;
    std::optional<std::string> home;
    // What is in the fallback's place beforehand; a folder with its mode and owner.
    Before before;
    mode_t mode;
    uid_t owner;
    std::string error;  // empty: the base is made
  };
  const std::vector<Case> cases = {
      {"HOME unset, nothing there", std::nullopt, Before::Nothing, 0, 0, ""},
      {"HOME empty, nothing there", "", Before::Nothing, 0, 0, ""},
      {"own folder", std::nullopt, Before::Folder, 0700, 0, ""},
      {"own folder others may read", std::nullopt, Before::Folder, 0755, 0, ""},
      {"own folder everyone may write to", std::nullopt, Before::Folder, 0777, 0,
       "other users may write to it"},
      {"own folder its group may write to", "", Before::Folder, 0770, 0,
       "other users may write to it"},
      {"another user's folder", std::nullopt, Before::Folder, 0700, 65534,
       "it belongs to another user"},
      {"another user's open folder", "", Before::Folder, 0777, 65534, "it belongs to another user"},
      {"a link to a folder", std::nullopt, Before::Link, 0, 0,
       "it is a symbolic link or not a folder"},
      {"a file", std::nullopt, Before::File, 0, 0, "it is a symbolic link or not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ScopedEnv tmpdir("TMPDIR", dir.path().string());
    ScopedEnv home("HOME", c.home);
    ScopedEnv data_home("XDG_DATA_HOME", std::nullopt);
    const fs::path fallback = engine::storage::private_home_fallback();
    ASSERT_EQ(fallback.parent_path(), dir.path());
    if (c.before == Before::Folder) {
      ASSERT_EQ(::mkdir(fallback.c_str(), 0700), 0);
      ASSERT_EQ(::chown(fallback.c_str(), c.owner, c.owner), 0);
      ASSERT_EQ(::chmod(fallback.c_str(), c.mode), 0);
    } else if (c.before == Before::Link) {
      fs::create_directory(dir / "elsewhere");
      fs::create_directory_symlink(dir / "elsewhere", fallback);
    } else if (c.before == Before::File) {
      storage_test::write_file(fallback, "x");
    }
    const fs::path base = engine::storage::message_payload_base_directory();
    EXPECT_EQ(base, fallback / ".local" / "share");
    auto made = engine::storage::create_message_payload_base_directory();
    if (c.error.empty()) {
      ASSERT_TRUE(made) << made.error().chain();
      EXPECT_TRUE(fs::is_directory(base));
      struct stat st {};
      ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, ::geteuid());
      if (c.before == Before::Nothing) {
        EXPECT_EQ(st.st_mode & 07777, 0700u);
      }
    } else {
      ASSERT_FALSE(made);
      EXPECT_EQ(made.error().chain(),
                "refusing message storage folder " + fallback.string() + ": " + c.error);
      EXPECT_FALSE(fs::exists(base));
      EXPECT_FALSE(fs::exists(dir / "elsewhere" / ".local"));
    }
    // Nothing is ever put in the temporary folder itself, where the old fallback was.
    EXPECT_FALSE(fs::exists(dir / ".local"));
  }
}

// With HOME or an absolute XDG_DATA_HOME the temporary folder plays no part.
TEST(MessageFolderFallback, NotUsedWithAHome) {
  TempDir dir;
  ScopedEnv tmpdir("TMPDIR", (dir / "tmp").string());
  fs::create_directory(dir / "tmp");
  const fs::path fallback = engine::storage::private_home_fallback();
  // Another user's folder in the fallback's place does not matter here.
  ASSERT_EQ(::mkdir(fallback.c_str(), 0777), 0);
  ASSERT_EQ(::chown(fallback.c_str(), 65534, 65534), 0);
  struct Case {
    std::optional<std::string> home;
    std::optional<std::string> data_home;
    fs::path base;
  };
  const std::vector<Case> cases = {
      {(dir / "home").string(), std::nullopt, dir / "home" / ".local" / "share"},
      {std::nullopt, (dir / "data").string(), dir / "data"},
      {"", (dir / "data2").string(), dir / "data2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base.string());
    ScopedEnv home("HOME", c.home);
    ScopedEnv data_home("XDG_DATA_HOME", c.data_home);
    EXPECT_EQ(engine::storage::message_payload_base_directory(), c.base);
    auto made = engine::storage::create_message_payload_base_directory();
    ASSERT_TRUE(made) << made.error().chain();
    EXPECT_TRUE(fs::is_directory(c.base));
  }
}

}  // namespace
