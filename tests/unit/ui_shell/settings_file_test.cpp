/*
 * Checks the settings file from single escapes up to whole saves and loads on disk. Saving escapes
 * a map into sorted key=value lines and replaces the file as a whole; loading parses them back and
 * also reports through may_save whether the file may be written again. A missing file counts as
 * empty, and an unreadable one is first moved aside so that its contents survive the next save.
 * Tests that need the process-wide log or their own mounts run in a child process.
 */
#include "ui/settings/settings_file.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/logs/lifecycle_log.h"

namespace {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the bytes can be read back as
// soon as this returns. Binary mode keeps them exactly as given.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The mask 07777 keeps the set-user-id, set-group-id and sticky bits too, so a comparison with
// 0600 also proves those are off.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// Directory order is unspecified, so the names are sorted to let tests compare lists and rely on
// positions.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PropertyEscaping, EscapesBackslashLineEndsAndEqualsOnly) {
  // Each special character is escaped on its own: a backslash followed by an equals sign becomes
  // two backslashes, then a backslash and the equals sign. A tab is written as it is, though the
  // reader also understands "\t".
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},         {"a=b", "a\\=b"},   {"C:\\dir", "C:\\\\dir"},
      {"one\ntwo", "one\\ntwo"},  {"cr\r", "cr\\r"},  {" blanks ", " blanks "},
      {"tab\there", "tab\there"}, {"k:v#!", "k:v#!"}, {"\\=", "\\\\\\="},
      {"接收", "接收"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ui::escape_property(in), out) << in;
}

TEST(PropertyEscaping, Unescapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"\\n\\r\\t", "\n\r\t"},
      {"\\\\", "\\"},
      {"\\=", "="},
      {"\\q", "q"},
      {"\\接", "接"},
      {"\\u0041", "A"},
      {"x\\u41", "xA"},  // fewer than four characters at the end
      {"\\u+041", "A"},  // a leading plus sign
      {"\\u00e9!", "\xc3\xa9!"},
      {"\\uzzzz", ""},  // not hexadecimal: the whole escape gives nothing
      {"\\uzzzzb", "b"},
      {"\\uD800x", "x"},  // a surrogate names no character
      {"\\u", ""},
      {"end\\", "end"},  // a backslash at the very end is dropped
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ui::unescape_property(in), out) << in;
}

TEST(SettingsText, ParsesLines) {
  struct Case {
    const char* name;
    std::string text;
    ui::SettingsMap expected;
  };
  // The first equals sign splits the line, escaped or not, and a colon counts only if there is no
  // equals sign. In "a\=b=c" the key part is "a\", whose final backslash is dropped, which leaves
  // "a" and "b=c". Comment marks are recognised after leading blanks, and a line without a
  // separator is skipped.
  const Case cases[] = {
      {"plain", "a=1\nb=2\n", {{"a", "1"}, {"b", "2"}}},
      {"blanks trimmed", "  key  =  value with blanks  \n", {{"key", "value with blanks"}}},
      {"colon without equals", " host : example.org \n", {{"host", "example.org"}}},
      {"equals before colon", "a:b=c\n", {{"a:b", "c"}}},
      {"escaped equals ends the key", "a\\=b=c\n", {{"a", "b=c"}}},
      {"comments and blanks", "# x=1\n   \n  ! y=2\n\t\nz=3", {{"z", "3"}}},
      {"no separator", "lonely\nk=v\n", {{"k", "v"}}},
      {"later line wins", "k=1\nk=2\n", {{"k", "2"}}},
      {"crlf", "a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
      {"empty value", "a=\n", {{"a", ""}}},
      {"escapes", "path=C\\:\\\\x\\nnext\n", {{"path", "C:\\x\nnext"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::parse_settings_text(c.text), c.expected) << c.name;
}

TEST(SettingsText, FormatsSortedEscapedLines) {
  EXPECT_EQ(ui::format_settings_text({}), "# RarorUvud settings\n");
  // Keys sort by character code, so "B" (66) comes before "a" (97).
  ui::SettingsMap settings{{"b", "x=y"}, {"a", "1"}, {"B", "upper sorts first"}};
  EXPECT_EQ(ui::format_settings_text(settings),
            "# RarorUvud settings\nB=upper sorts first\na=1\nb=x\\=y\n");
}

TEST(SettingsFile, SurvivesSaveAndLoad) {
  test_support::TempDir dir;
  // The values hold the characters that mean something to the format, line ends, equals, colon,
  // "#" and "!", and one key holds a newline and a backslash, so both sides of a line have to be
  // escaped.
  ui::SettingsMap settings{
      {"customRelays", "https://a.example/\nhttps://b.example/"},
      {"odd", "a=b\\c\rd\ne:f#g!h"},
      {"key with\nbreak\\", "v"},
      {"deviceName", "书房的电脑"},
      {"empty", ""},
  };
  ASSERT_TRUE(ui::save_settings(dir.path(), settings));
  auto loaded = ui::load_settings(ui::settings_file_path(dir.path()));
  EXPECT_TRUE(loaded.may_save);
  EXPECT_EQ(loaded.settings, settings);
}

TEST(SettingsFile, BlanksAroundAValueAreNotKept) {
  test_support::TempDir dir;
  // Saving does not escape blanks and loading trims around the value, so outer blanks are lost on
  // the way through the file.
  ASSERT_TRUE(ui::save_settings(dir.path(), {{"name", "  padded  "}}));
  EXPECT_EQ(ui::load_settings(ui::settings_file_path(dir.path())).settings.at("name"), "padded");
}

TEST(SettingsFile, DuplicateKeysAreWrittenOnceOnTheNextSave) {
  test_support::TempDir dir;
  fs::path file = ui::settings_file_path(dir.path());
  write_bytes(file, "theme=dark\ntheme=light\n");
  auto loaded = ui::load_settings(file);
  // The map already holds just the later value, "light", so saving it writes the key once and adds
  // the heading line.
  ASSERT_TRUE(ui::save_settings(dir.path(), loaded.settings));
  EXPECT_EQ(test_support::read_file(file), "# RarorUvud settings\ntheme=light\n");
}

TEST(SettingsFile, IsOwnerOnlyAfterEverySave) {
  test_support::TempDir dir;
  fs::path data = fs::path(dir.path()) / "nested" / "RarorUvud";
  // With the mask cleared, 0600 can come only from the save itself. The two folders do not exist
  // yet, so this save also has to create them.
  mode_t old_mask = umask(0);
  ASSERT_TRUE(ui::save_settings(data, {{"remoteReceiveSecret", std::string(64, 'a')}}));
  EXPECT_EQ(mode_of(ui::settings_file_path(data)), 0600u);
  // Loosens the mode by hand to show that the next save does not carry the old file's mode over.
  fs::permissions(ui::settings_file_path(data), fs::perms(0644));
  ASSERT_TRUE(ui::save_settings(data, {{"remoteReceiveSecret", std::string(64, 'b')}}));
  umask(old_mask);
  EXPECT_EQ(mode_of(ui::settings_file_path(data)), 0600u);
}

TEST(SettingsFile, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  test_support::TempDir dir;
  fs::path file = ui::settings_file_path(dir.path());
  // The long value comes first: if the short save wrote over it without truncating, a tail of x's
  // would remain.
  ASSERT_TRUE(ui::save_settings(dir.path(), {{"a", std::string(100000, 'x')}}));
  ASSERT_TRUE(ui::save_settings(dir.path(), {{"b", "short"}}));
  EXPECT_EQ(test_support::read_file(file), "# RarorUvud settings\nb=short\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"kavri-zori-ui.properties"});
}

TEST(SettingsFile, AFailedSaveKeepsWhatWasThere) {
  test_support::TempDir dir;
  fs::path file = ui::settings_file_path(dir.path());
  // A folder in the file's place cannot be replaced by a file.
  fs::create_directories(file / "inside");
  EXPECT_FALSE(ui::save_settings(dir.path(), {{"a", "1"}}));
  EXPECT_TRUE(fs::is_directory(file / "inside"));
  // The only name left is the folder's, so a failed save must also clear away any temporary file
  // it made.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"kavri-zori-ui.properties"});
}

TEST(SettingsFile, MissingFileIsEmptyAndCreatesNothing) {
  test_support::TempDir dir;
  auto loaded = ui::load_settings(ui::settings_file_path(dir.path()));
  EXPECT_TRUE(loaded.settings.empty());
  // Nothing would be lost by saving when no file exists, so a missing file does not block it.
  EXPECT_TRUE(loaded.may_save);
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// The check runs in a child so that it can set the process-wide lifecycle log.
TEST(SettingsFile, UnusableFileIsMovedAsideBeforeItCountsAsEmpty) {
  struct Case {
    const char* name;
    bool folder;  // a folder in the file's place cannot be read
    std::string bytes;
    std::string reason;
  };
  // The bytes ff and fe never occur in valid UTF-8. The second reason is the system's text for
  // EISDIR, the error from reading a folder as a file.
  const Case cases[] = {
      {"not utf-8", false, "remoteReceiveSecret=abc\nname=\xff\xfe\n", "reason=not valid UTF-8"},
      {"read error", true, "", "reason=Is a directory"},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    fs::path file = ui::settings_file_path(dir.path());
    fs::path log = fs::path(dir.path()) / "life.log";
    if (c.folder) {
      fs::create_directory(file);
    } else {
      write_bytes(file, c.bytes);
    }
    // Only the load runs in the child; the parent then inspects the folder and the log left
    // behind.
    EXPECT_EXIT(
        {
          ui::UI_LIFECYCLE_LOG.set(log);
          auto loaded = ui::load_settings(file);
          std::exit(loaded.settings.empty() && loaded.may_save ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.name;
    EXPECT_FALSE(fs::exists(file)) << c.name;
    std::vector<std::string> names = names_in(dir.path());
    // The two names are the moved file and life.log. "k" sorts before "l", so names[0] is the
    // moved one.
    ASSERT_EQ(names.size(), 2u) << c.name;
    EXPECT_TRUE(names[0].starts_with("kavri-zori-ui.properties.unreadable-")) << names[0];
    // The prefix "kavri-zori-ui.properties.unreadable-" has 36 characters and the suffix after it
    // must have 15.
    EXPECT_EQ(names[0].size(), 36u + 15u) << names[0];
    // A moved folder has no bytes to compare.
    if (!c.folder) {
      EXPECT_EQ(test_support::read_file(fs::path(dir.path()) / names[0]), c.bytes);
    }
    std::string line = test_support::read_file(log);
    EXPECT_NE(line.find("settings file unreadable; moved aside; " + c.reason), std::string::npos)
        << line;
    EXPECT_NE(line.find("moved_to=" + (fs::path(dir.path()) / names[0]).string()),
              std::string::npos)
        << line;
  }
}

// A file that can be neither read nor moved aside (a read-only mount) stays untouched, and the
// loader says it must not be saved over.
TEST(SettingsFile, UnusableFileThatCannotBeMovedIsNotToBeSavedOver) {
  test_support::TempDir dir;
  fs::path mount_point = fs::path(dir.path()) / "ro";
  fs::create_directory(mount_point);
  const std::string bytes = "remoteReceiveToken=t\xff\n";
  // The child gets its own mount table and makes it private, so its mounts do not reach the rest
  // of the system. The file is written while the small tmpfs is still writable, and then the mount
  // turns read-only, which makes a rename fail. Mounting needs privileges: exit code 77 means a
  // mount step was refused, and 1 means the loader gave a wrong result.
  EXPECT_EXIT(
      {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m") != 0) {
          std::exit(77);
        }
        fs::path file = ui::settings_file_path(mount_point);
        write_bytes(file, bytes);
        if (mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
          std::exit(77);
        }
        auto loaded = ui::load_settings(file);
        bool untouched = test_support::read_file(file) == bytes;
        std::exit(!loaded.may_save && loaded.settings.empty() && untouched ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
