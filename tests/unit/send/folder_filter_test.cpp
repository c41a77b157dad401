/*
 * Pins down what a folder filter leaves out, from a single pattern up to whole filters and their
 * JSON form. The pattern tests call the matcher directly. The rule tests go through the three
 * excludes methods, which add folder names, extensions and the choice between matching a name and
 * matching a relative path. The JSON tests read filters, check refusals and write one back.
 */
#include "core/folder_filter.h"

#include <gtest/gtest.h>

namespace {

using engine::FolderFilter;

TEST(FilterPattern, Wildcards) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"*.tmp", "x.tmp", true},
      {"*.tmp", "dir/x.tmp", false},  // a single star never crosses '/'
      {"*", "", true},
      {"*", "a/b", false},
      {"**", "a/b/c", true},
      {"**", "", true},
      {"build/*.o", "build/x.o", true},
      {"build/*.o", "build/sub/x.o", false},
      {"build/**/*.o", "build/sub/x.o", true},
      {"build/**/*.o", "build/a/b/x.o", true},
      {"build/**/*.o", "build/x.o", false},  // the '/' after "**" must be matched
      {"***.o", "a/b.o", true},              // "**" then "*"
      {"?", "a", true},
      {"?", "ab", false},
      {"?", "/", false},
      {"a?c", "a/c", false},
      {"?", "\xc3\xa9", true},  // one character, two bytes
      {"README", "readme", true},
      {"\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9", false},  // only A-Z fold
      {"[ab]", "[ab]", true},
      {"[ab]", "a", false},
      {"!x{y}", "!X{Y}", true},
      {"src\\*.bak", "src/a.bak", true},
      {"src/*.bak", "src\\a.bak", true},
      {"  *.log  ", "a.log", true},
      {"   ", "", false},
      {"", "", false},
      {"a*b*c*d", "axxbxxcxxd", true},
      {"a*b*c*d", "axxbxxcxxe", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::filter_pattern_matches(c.pattern, c.text), c.matches)
        << c.pattern << " vs " << c.text;
  }
}

TEST(FilterPattern, LongInputsStayCheap) {
  // The text holds no b, so no attempt can succeed early, and trying every way to place the eight
  // a's among 4000 would practically not end. No time is measured; a slow matcher shows as a test
  // that hangs.
  const std::string pattern = "**a**a**a**a**a**a**a**a**b";
  const std::string text(4000, 'a');
  EXPECT_FALSE(engine::filter_pattern_matches(pattern, text));
}

TEST(FolderFilterRules, FoldersExtensionsAndPatterns) {
  // Chooses the method to call. Root and Dir take a bare name and File a full path; the relative
  // path is not used for Root.
  enum Test { Root, Dir, File };
  struct Case {
    const char* what;
    FolderFilter filter;
    Test test;
    const char* name_or_path;
    const char* relative;
    bool excluded;
  };
  // The entry is trimmed and compared without regard to case, but the folder's own name is not
  // trimmed, so a folder that really starts with a space stays.
  const FolderFilter nm{{" Node_Modules "}, {}, {}};
  const FolderFilter log_plain{{}, {"LOG"}, {}};
  const FolderFilter log_dot{{}, {".log"}, {}};
  // Trimmed, this is the empty extension. The name notes. has that one, while notes has none at
  // all.
  const FolderFilter blank_ext{{}, {"  "}, {}};
  const FolderFilter tmp{{}, {}, {"*.tmp"}};
  const FolderFilter build_o{{}, {}, {"build/*.o"}};
  // The slash at the end limits the pattern to folders: docs matches as a directory and not as a
  // file.
  const FolderFilter docs_slash{{}, {}, {"docs/"}};
  const FolderFilter any_cache{{}, {}, {"**/cache"}};
  const FolderFilter one_char{{}, {}, {"?"}};
  const FolderFilter blank_pattern{{}, {}, {"  "}};
  const Case cases[] = {
      {"listed folder, lower case", nm, Dir, "node_modules", "a/node_modules", true},
      {"listed folder, upper case", nm, Dir, "NODE_MODULES", "NODE_MODULES", true},
      {"listed folder as top-level selection", nm, Root, "node_modules", "", true},
      {"name with its own leading space", nm, Dir, " node_modules", " node_modules", false},
      {"folder names do not apply to files", nm, File, "/s/node_modules", "node_modules", false},
      {"extension without dot", log_plain, File, "/s/a.log", "a.log", true},
      {"extension of other case", log_plain, File, "/s/b.Log", "x/b.Log", true},
      {"extension with dot", log_dot, File, "/s/b.Log", "b.Log", true},
      {"dot file has no extension", log_plain, File, "/s/.log", ".log", false},
      {"only the last extension counts", log_dot, File, "/s/a.log.txt", "a.log.txt", false},
      {"blank entry matches the empty extension", blank_ext, File, "/s/notes.", "notes.", true},
      {"blank entry matches nothing else", blank_ext, File, "/s/notes", "notes", false},
      {"extensions do not apply to folders", log_plain, Dir, "x.log", "x.log", false},
      {"name pattern at depth", tmp, File, "/s/a/b/x.tmp", "a/b/x.tmp", true},
      {"name pattern on a folder", tmp, Dir, "cache.tmp", "sub/cache.tmp", true},
      {"patterns do not apply to the top-level folder", tmp, Root, "x.tmp", "", false},
      {"path pattern, direct child", build_o, File, "/s/build/x.o", "build/x.o", true},
      {"path pattern, deeper", build_o, File, "/s/build/sub/x.o", "build/sub/x.o", false},
      {"path pattern is not tried on the name", build_o, File, "/s/x.o", "x.o", false},
      {"trailing slash matches the folder", docs_slash, Dir, "docs", "docs", true},
      {"trailing slash does not match a file", docs_slash, File, "/s/docs", "docs", false},
      {"double star before a slash needs a parent", any_cache, Dir, "cache", "cache", false},
      {"double star with a parent", any_cache, Dir, "cache", "a/cache", true},
      {"one-character names at any depth", one_char, File, "/s/d/x", "d/x", true},
      {"one-character folder", one_char, Dir, "d", "d", true},
      {"longer names stay", one_char, File, "/s/xy", "xy", false},
      {"blank pattern excludes nothing", blank_pattern, File, "/s/a", "a", false},
      {"empty filter", FolderFilter{}, Dir, "a", "a", false},
  };
  for (const auto& c : cases) {
    bool got = false;
    // Each case calls a single method, so a rule that leaks from folders to files, or to the
    // top-level folder, shows up in its own row.
    switch (c.test) {
      case Root:
        got = c.filter.excludes_root(c.name_or_path);
        break;
      case Dir:
        got = c.filter.excludes_directory(c.name_or_path, c.relative);
        break;
      case File:
        got = c.filter.excludes_file(c.name_or_path, c.relative);
        break;
    }
    EXPECT_EQ(got, c.excluded) << c.what;
  }
}

TEST(FolderFilterJson, Reading) {
  struct Case {
    const char* json;
    FolderFilter expected;
  };
  // Entries are kept as written, blanks and repeats included; trimming happens when matching. An
  // unknown key is skipped with all it contains, even repeated keys. The array form goes by
  // position, folders, extensions, patterns, and lists missing at the end stay empty.
  const Case cases[] = {
      {R"({"folders":["a"]})", {{"a"}, {}, {}}},
      {R"({"patterns":["*.o"],"folders":[" x "],"extensions":["LOG","LOG"]})",
       {{" x "}, {"LOG", "LOG"}, {"*.o"}}},
      {R"({"other":{"folders":1,"folders":2},"folders":[]})", {}},
      {R"([["a"],["b"]])", {{"a"}, {"b"}, {}}},
      {R"([])", {}},
      {R"({})", {}},
  };
  for (const auto& c : cases) {
    auto filter = engine::folder_filter_from_json(c.json);
    ASSERT_TRUE(filter) << c.json << ": " << filter.error().chain();
    EXPECT_EQ(*filter, c.expected) << c.json;
  }
}

TEST(FolderFilterJson, Refusals) {
  struct Case {
    const char* json;
    const char* error_contains;
  };
  // Repeating a known key is an error, and so is a fourth list in the array form. The empty text
  // in the last row is found in any message, so cut-off JSON just has to fail.
  const Case cases[] = {
      {R"({"folders":["a"],"folders":["b"]})", "duplicate field `folders`"},
      {R"({"folders":"node_modules"})", "expected a sequence"},
      {R"({"extensions":[1]})", "expected a string"},
      {R"("text")", "struct FolderFilter"},
      {R"(42)", "struct FolderFilter"},
      {R"([[],[],[],[]])", "struct FolderFilter"},
      {R"({"folders":[)", ""},
  };
  for (const auto& c : cases) {
    auto filter = engine::folder_filter_from_json(c.json);
    // Has to stop the test here, because the next check reads the error, which a success does not
    // have.
    ASSERT_FALSE(filter) << c.json;
    EXPECT_NE(filter.error().message().find(c.error_contains), std::string::npos)
        << c.json << ": " << filter.error().message();
  }
}

TEST(FolderFilterJson, WritesKeysInFixedOrder) {
  auto filter = engine::folder_filter_from_json(R"({"patterns":["a\"b"],"folders":["\u00e9"]})");
  ASSERT_TRUE(filter);
  EXPECT_EQ(engine::folder_filter_to_json(*filter),
            "{\"folders\":[\"\xc3\xa9\"],\"extensions\":[],\"patterns\":[\"a\\\"b\"]}");
  // Reading the written text again must give an equal filter, so the escaped quote survives the
  // round trip.
  auto again = engine::folder_filter_from_json(engine::folder_filter_to_json(*filter));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *filter);
}

}  // namespace
