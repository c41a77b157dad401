#include "engine/storage/names.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/storage/collision.h"

namespace {

using engine::storage::destination_component_key;
using engine::storage::destination_path_key;
using engine::storage::destination_path_limits;
using engine::storage::FolderKeys;
using engine::storage::safe_relative_parts;
using engine::storage::unique_destination_component;

TEST(SafeRelativeParts, SplitsPlainPaths) {
  auto parts = safe_relative_parts("docs/sub/a\\b.txt");
  ASSERT_TRUE(parts) << parts.error().chain();
  EXPECT_EQ(*parts, (std::vector<std::string>{"docs", "sub", "a\\b.txt"}));
}

TEST(SafeRelativeParts, RefusesUnsafePaths) {
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"", "invalid transfer path"},
      {std::string(4097, 'a'), "invalid transfer path"},
      {std::string("a\0b", 3), "invalid transfer path"},
      {"/etc/x", "absolute paths are not allowed in transfers"},
      {"C:/x", "absolute paths are not allowed in transfers"},
      {"z:/x", "absolute paths are not allowed in transfers"},
      {"a/../b", "unsafe relative path in transfer"},
      {"./a", "unsafe relative path in transfer"},
      {"a//b", "unsafe relative path in transfer"},
      {"a/", "unsafe relative path in transfer"},
      {"..", "unsafe relative path in transfer"},
  };
  for (const auto& c : cases) {
    auto parts = safe_relative_parts(c.path);
    ASSERT_FALSE(parts) << c.path;
    EXPECT_EQ(parts.error().chain(), c.error) << c.path;
  }
  EXPECT_TRUE(safe_relative_parts(std::string(4096, 'a')));
  EXPECT_TRUE(safe_relative_parts("C:x"));
}

TEST(UniqueDestinationComponent, CounterGoesBeforeTheExtension) {
  struct Case {
    std::string name;
    uint64_t counter;
    std::string expected;
  };
  const Case cases[] = {
      {"report.pdf", 0, "report.pdf"},
      {"report.pdf", 1, "report(1).pdf"},
      {"report.pdf", 2, "report(2).pdf"},
      {"Backup.TAR.GZ", 1, "Backup(1).TAR.GZ"},
      {"x.tar.zst", 3, "x(3).tar.zst"},
      {".tar.gz", 1, ".tar(1).gz"},
      {".bashrc", 1, ".bashrc(1)"},
      {"notes.", 1, "notes.(1)"},
      {"a.b.c", 1, "a.b(1).c"},
      {"README", 12, "README(12)"},
      {"raroruvud messages", 1, "raroruvud messages(1)"},
  };
  for (const auto& c : cases) {
    auto name = unique_destination_component(c.name, c.counter, 240, 1000);
    ASSERT_TRUE(name) << c.name << ": " << name.error().chain();
    EXPECT_EQ(*name, c.expected) << c.name;
  }
}

TEST(UniqueDestinationComponent, ShortensLongNamesWithATilde) {
  std::string long_name = std::string(296, 'a') + ".txt";
  auto plain = unique_destination_component(long_name, 0, 240, 1000);
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, std::string(235, 'a') + "~.txt");
  EXPECT_EQ(plain->size(), 240u);
  auto counted = unique_destination_component(long_name, 2, 240, 1000);
  ASSERT_TRUE(counted);
  EXPECT_EQ(*counted, std::string(232, 'a') + "~(2).txt");
  EXPECT_EQ(counted->size(), 240u);

  // A multi-byte name is cut at a character boundary, never inside one.
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "\xc3\xa9";  // é, two bytes each
  auto cut = unique_destination_component(wide + ".txt", 0, 50, 1000);
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, wide.substr(0, 44) + "~.txt");

  // A long extension keeps at most its tail, within half the name budget.
  auto long_ext = unique_destination_component("a." + std::string(300, 'e'), 0, 240, 1000);
  ASSERT_TRUE(long_ext);
  EXPECT_LE(long_ext->size(), 240u);
  EXPECT_EQ(*long_ext, std::string("a~.") + std::string(119, 'e'));
}

TEST(UniqueDestinationComponent, FailsWhenNothingFits) {
  struct Case {
    uint64_t counter;
    uint64_t name_budget;
    uint64_t path_budget;
    std::string error;
  };
  const Case cases[] = {
      {0, 0, 100, "destination path is too long for another filename component"},
      {0, 100, 0, "destination path is too long for another filename component"},
      {1, 4, 100, "destination path is too long for a unique filename"},
      {0, 100, 1, "destination path is too long for a unique filename"},
  };
  for (const auto& c : cases) {
    auto name =
        unique_destination_component("a-long-name.txt", c.counter, c.name_budget, c.path_budget);
    ASSERT_FALSE(name);
    EXPECT_EQ(name.error().chain(), c.error);
  }
}

// The budgets are the file system's own limits (its path limit counts the terminating NUL), names
// kept to 240 bytes so the partial files beside them still fit; a deep folder no longer shortens
// names that fit there.
TEST(DestinationPathLimits, CountsTheFolderAgainstTheFileSystemsLimits) {
  const long path_max = ::pathconf("/tmp", _PC_PATH_MAX);
  const long name_max = ::pathconf("/tmp", _PC_NAME_MAX);
  ASSERT_GT(path_max, 1024) << "a file system with a larger path limit than 1023 bytes is needed";
  const uint64_t longest_path = static_cast<uint64_t>(path_max) - 1;
  const uint64_t longest_name = std::min<uint64_t>(static_cast<uint64_t>(name_max), 240);
  struct Case {
    std::string name;
    std::string folder;  // need not exist
    uint64_t path_budget;
    std::string leaf;  // what "leaf.txt" becomes, or the error
  };
  const std::string deep_1022 = "/tmp/" + std::string(1017, 'd');
  const std::string deep_full = "/tmp/" + std::string(longest_path - 6, 'd');
  const std::string deep_tight = "/tmp/" + std::string(longest_path - 11, 'd');
  const std::vector<Case> cases = {
      {"short folder", "/tmp", longest_path - 5, "leaf.txt"},
      {"1022-byte folder", deep_1022, longest_path - 1023, "leaf.txt"},
      {"six bytes left", deep_tight, 5, "le~.t"},
      {"no byte left", deep_full, 0, "destination path is too long for another filename component"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto limits = destination_path_limits(c.folder);
    EXPECT_EQ(limits.path_budget, c.path_budget);
    EXPECT_EQ(limits.name_budget, std::min(longest_name, c.path_budget));
    auto name = unique_destination_component("leaf.txt", 0, limits.name_budget, limits.path_budget);
    EXPECT_EQ(name ? *name : name.error().chain(), c.leaf);
  }
}

TEST(CollisionKeys, IgnoreCaseAndComposition) {
  const std::string composed = "caf\xc3\xa9.txt";     // é as U+00E9
  const std::string decomposed = "cafe\xcc\x81.txt";  // e followed by U+0301
  EXPECT_EQ(destination_component_key(composed), destination_component_key(decomposed));
  EXPECT_EQ(destination_component_key("Photo.JPG"), destination_component_key("photo.jpg"));
  EXPECT_EQ(destination_component_key("RarorUvud Messages"),
            destination_component_key("raroruvud MESSAGES"));
  // Full lower-casing: capital sigma at the end of a word becomes final sigma.
  EXPECT_EQ(destination_component_key("\xce\x9f\xce\xa3"), "\xce\xbf\xcf\x82");
  EXPECT_NE(destination_component_key("a.txt"), destination_component_key("b.txt"));
  // Invalid UTF-8 in a path is compared as U+FFFD.
  EXPECT_EQ(destination_path_key(std::string("/r/a\xff")),
            destination_path_key("/r/a\xef\xbf\xbd"));
  EXPECT_EQ(destination_path_key("/R/Report.PDF"), destination_path_key("/r/report.pdf"));
}

// A name of plain ASCII gets the key it gets beside a character that only the Unicode tables
// decompose and lower-case: every ASCII character keyed alone and keyed within such a name agree.
TEST(CollisionKeys, AsciiNamesAreKeyedAsUnicodeNamesAre) {
  const std::string e_acute = "\xc3\x89";  // É, decomposed and lower-cased to e and U+0301
  ASSERT_EQ(destination_component_key(e_acute), "e\xcc\x81");
  for (int c = 1; c < 0x80; ++c) {
    const std::string ascii = "Ab" + std::string(1, static_cast<char>(c)) + "Z~";
    SCOPED_TRACE(c);
    EXPECT_EQ(destination_component_key(ascii) + destination_component_key(e_acute),
              destination_component_key(ascii + e_acute));
    EXPECT_EQ(destination_component_key(e_acute + ascii),
              destination_component_key(e_acute) + destination_component_key(ascii));
  }
  EXPECT_EQ(destination_component_key("Report 2026.PDF"), "report 2026.pdf");
}

// A folder's entries keyed from the folder's key and their own names get the key of the whole
// path, also where a name's first or a folder's last character behaves differently at the edge
// of a word or a byte sequence.
TEST(CollisionKeys, AFoldersEntriesKeyAsTheirWholePaths) {
  const struct {
    std::string folder, name;
  } cases[] = {
      {"/r/Sub", "Report.PDF"},
      {"", "alone.txt"},
      {"/", "top"},
      {"/r/trailing/", "x"},
      {"/r/O\xce\xa3",
       "\xce\xa3"
       "B"},                                       // capital sigma ending and starting a part
      {"/r/\xce\x91\xce\xa3.", "\xce\x92"},        // sigma, then a case-ignorable full stop
      {"/r/caf\xc3\xa9", "\xcc\x81x"},             // a combining accent opens the name
      {"/r/cut\xe2\x82", "\x82tail"},              // broken UTF-8 on both sides
      {"/r/\xc4\xb0stanbul", "\xea\xb0\x80.txt"},  // capital dotted I, a Hangul syllable
  };
  for (const auto& c : cases) {
    const std::filesystem::path folder(c.folder);
    EXPECT_EQ(FolderKeys(folder).of(c.name), destination_path_key(folder / c.name))
        << c.folder << " + " << c.name;
  }
}

}  // namespace
