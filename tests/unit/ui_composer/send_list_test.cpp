// The send list over real folders: repeats and links, nesting, walks, background counts, limits.
#include <gtest/gtest.h>

#include <stop_token>

#include <unistd.h>

#include "composer_fixture.h"
#include "ui/composer/send_list.h"

namespace composer_test {
namespace {

using ui::ContentKind;

// A link is recognised as a repeat because items are listed under their canonical path, so
// link.txt resolves to the file already there. A missing path is passed over just as quietly, with
// no notice.
TEST_F(Composer, RepeatsAndLinksToListedItemsAreSkippedSilently) {
  fs::path file = write("a/file.txt", "12345");
  fs::create_symlink(file, root / "link.txt");
  // The result is empty even for a newly added file, since only an added folder yields a scan
  // request. The list size checked below is what tells an added file from a skipped one.
  EXPECT_FALSE(ui::add_attachment(state, file.string(), ContentKind::File, false, {}));
  EXPECT_FALSE(ui::add_attachment(state, file.string(), ContentKind::File, false, {}));
  EXPECT_FALSE(
      ui::add_attachment(state, (root / "link.txt").string(), ContentKind::File, false, {}));
  EXPECT_FALSE(
      ui::add_attachment(state, (root / "missing").string(), ContentKind::File, false, {}));
  ASSERT_EQ(state.attachments.size(), 1u);
  EXPECT_EQ(state.attachments[0].path, fs::canonical(file).string());
  EXPECT_TRUE(state.notice.empty());

  // A folder chosen as a file is a folder; it takes the scan id and the counter moves on.
  state.folder_scan_counter = UINT64_MAX;
  auto scan = ui::add_attachment(state, (root / "a").string(), ContentKind::File, false, {});
  ASSERT_TRUE(scan);
  EXPECT_EQ(scan->scan_id, UINT64_MAX);
  EXPECT_EQ(state.attachments[1].kind, ContentKind::Folder);
  EXPECT_EQ(state.attachments[1].scan_id, UINT64_MAX);
  // Adding one to UINT64_MAX would wrap to 0, but the counter lands on 1, so 0 is not handed out
  // as the next scan id.
  EXPECT_EQ(state.folder_scan_counter, 1u);
}

// "bc" begins with the same characters as "b" but is its sibling, so nesting has to be judged by
// whole path components and not by a plain string prefix.
TEST_F(Composer, NestedItemsAreDroppedOnlyInsideAFolder) {
  fs::path b = root / "t" / "b";
  fs::path bc = root / "t" / "bc";
  write("t/b/inner.txt", "x");
  write("t/bc/other.txt", "y");
  fs::create_directories(b / "sub");
  // The folder b comes last, after its own contents, so an item must be dropped even when the
  // folder holding it was listed later.
  for (const auto& path : {(b / "inner.txt"), bc, b / "sub", b})
    ui::add_attachment(state, path.string(), ContentKind::File, false, {});
  auto kept = ui::deduplicate_attachments(state.attachments);
  std::vector<std::string> names;
  for (const auto& item : kept) names.push_back(ui::attachment_name(item));
  EXPECT_EQ(names, (std::vector<std::string>{"bc", "b"}));
  // The reduced list is a separate result; the state's own list keeps all four items.
  EXPECT_EQ(state.attachments.size(), 4u);

  // The root already ends in a separator, so a check that appends one to the folder's path would
  // look for "//" and find nothing inside it. Its name is empty because there is no component
  // after that separator.
  ui::Attachment top;
  top.path = "/";
  top.kind = ContentKind::Folder;
  auto all = state.attachments;
  all.push_back(top);
  ASSERT_EQ(ui::deduplicate_attachments(all).size(), 1u);
  EXPECT_EQ(ui::attachment_name(top), "");
}

TEST_F(Composer, WalksNeverFollowLinksBelowTheTop) {
  write("w/one.bin", std::string(10, 'a'));
  write("w/sub/two.bin", std::string(20, 'b'));
  fs::create_directories(root / "w/sub/empty");
  write("elsewhere/big.bin", std::string(1000, 'c'));
  fs::create_directories(root / "elsewhere/deeper");
  fs::create_symlink(root / "elsewhere/big.bin", root / "w/file-link");
  fs::create_symlink(root / "elsewhere", root / "w/folder-link");
  fs::create_symlink(root / "elsewhere", root / "top-link");
  const std::string w = (root / "w").string();
  // Only one.bin and two.bin count, 10 + 20 = 30. The 1000 bytes behind the two links would show
  // here if either were followed.
  EXPECT_EQ(ui::path_size(w), 30u);
  EXPECT_EQ(ui::path_file_count(w), 2u);
  // one.bin, sub, two.bin, empty and the two links.
  EXPECT_EQ(ui::path_item_count(w), 6u);
  EXPECT_EQ(ui::path_folder_count(w), 2u);
  // The stats hold folders, files and bytes. This walk counts the top folder too, giving w, sub
  // and empty, while path_folder_count above leaves it out and gives 2.
  EXPECT_EQ(ui::scan_folder_stats_with_filter(w, {}), (ui::FolderStats{3, 2, 30}));
  const std::string link = (root / "top-link").string();
  // For a link given as the top, the folder count does look behind it and finds "deeper", while
  // the other three counts give 0 although big.bin lies there.
  EXPECT_EQ(ui::path_folder_count(link), 1u);
  EXPECT_EQ(ui::path_file_count(link), 0u);
  EXPECT_EQ(ui::path_item_count(link), 0u);
  EXPECT_EQ(ui::path_size(link), 0u);
}

// A walk whose owner is stopping goes no further than where it is: asked before it starts, it
// counts the folder itself and nothing below it; the same walk not asked counts everything.
TEST_F(Composer, AWalkAskedToStopGoesNoFurther) {
  for (int i = 0; i < 20; ++i)
    write("tree/d" + std::to_string(i) + "/f.bin", std::string(size_t(i + 1), 'x'));
  const std::string tree = (root / "tree").string();
  std::stop_source stopping;
  stopping.request_stop();
  EXPECT_EQ(ui::scan_folder_stats_with_filter(tree, {}, stopping.get_token()),
            (ui::FolderStats{1, 0, 0}));
  // Nobody requests a stop through this source, so the walk runs to its end: the tree and its 20
  // subfolders, 20 files, and 1 + 2 + ... + 20 = 210 bytes.
  EXPECT_EQ(ui::scan_folder_stats_with_filter(tree, {}, std::stop_source().get_token()),
            (ui::FolderStats{21, 20, 210}));
}

TEST_F(Composer, FilteredWalkAppliesNamesExtensionsAndPatterns) {
  write("proj/main.cpp", "1234");
  write("proj/build.log", "12");
  write("proj/node_modules/x.js", "123");
  write("proj/docs/a.tmp", "1");
  write("proj/docs/keep.md", "12345");
  const std::string proj = (root / "proj").string();
  struct Case {
    const char* name;
    // Folder names, extensions and patterns, in that order. The cases fix that names are trimmed
    // and matched without regard to case, and that an extension works with or without its dot.
    ui::FolderFilterRules filter;
    // Folders, files and bytes left after filtering, from 3, 5 and 15 unfiltered. An excluded
    // folder takes its contents along: without docs, a.tmp and keep.md go too, leaving 2 folders,
    // 3 files and 15 - 6 = 9 bytes.
    ui::FolderStats expected;
  } cases[] = {
      {"empty", {}, {3, 5, 15}},
      {"folder name", {{" NODE_MODULES "}, {}, {}}, {2, 4, 12}},
      {"extension", {{}, {"tmp", ".LOG"}, {}}, {3, 3, 12}},
      {"pattern on name", {{}, {}, {"*.md"}}, {3, 4, 10}},
      {"pattern on path", {{}, {}, {"docs"}}, {2, 3, 9}},
      {"root excluded", {{"proj"}, {}, {}}, {0, 0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::scan_folder_stats_with_filter(proj, c.filter), c.expected) << c.name;
}

TEST_F(Composer, ScansReportByIdAndLateResultsAreDropped) {
  write("s1/a", "123");
  write("s2/b", "12345");
  auto first = ui::add_attachment(state, (root / "s1").string(), ContentKind::Folder, false, {});
  auto second = ui::add_attachment(state, (root / "s2").string(), ContentKind::Folder, false, {});
  ASSERT_TRUE(first && second);
  ui::spawn_folder_scans(*state.workers, state.events, {*first, *second});
  // The two results are matched by scan id below, so they may arrive in either order.
  auto events = wait_for<ui::UiEvent::FolderScanned>(2, std::chrono::seconds(10));
  ASSERT_EQ(events.size(), 2u);
  // The first folder leaves before its result is applied.
  state.attachments.erase(state.attachments.begin());
  // A result that keeps the list within its limits must leave an earlier notice standing, and so
  // must one whose folder is gone.
  state.notice = "older";
  for (const auto& event : events) ui::apply_folder_scan(state, event.scan_id, event.stats);
  ASSERT_EQ(state.attachments.size(), 1u);
  EXPECT_EQ(state.attachments[0].folder_stats, (ui::FolderStats{1, 1, 5}));
  EXPECT_EQ(state.notice, "older");
}

// Builds a folder as if its scan had already reported, so totals near the limits need no real
// files. The scan id is the same each time, which is enough while no result is applied by id.
ui::Attachment counted_folder(const std::string& path, ui::FolderStats stats) {
  ui::Attachment item;
  item.path = path;
  item.kind = ContentKind::Folder;
  item.scan_id = 1;
  item.folder_stats = stats;
  return item;
}

TEST_F(Composer, LimitsCountReportedFoldersAndPayloads) {
  fs::create_directories(root / "f1");
  fs::create_directories(root / "f2");
  fs::path sparse = root / "sparse.bin";
  { std::ofstream(sparse).put('x'); }
  const uint64_t limit = ui::kSendByteLimit;
  struct Case {
    const char* name;
    uint64_t folder_items;  // items of f1 and the file together
    uint64_t folder_bytes;
    // Added to folder_bytes: limit - 10 plus 10 is exactly the limit and passes, plus 11 is one
    // byte over.
    uint64_t file_bytes;
    bool f2_reported;
    const char* notice;
  } cases[] = {
      {"100000 items and exactly 20 GiB", 100000, limit - 10, 10, false, ""},
      {"one item more", 100001, 0, 0, false, "发送项目超过 10 万个。"},
      {"one byte more", 10, limit - 10, 11, false, "发送总量超过 20 GiB。"},
      {"items win over bytes", 100001, limit, 1, false, "发送项目超过 10 万个。"},
      {"unreported folder counts nothing", 100000, 0, 0, false, ""},
      {"reported folder counts", 100000, 0, 0, true, "发送项目超过 10 万个。"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(::truncate(sparse.c_str(), off_t(c.file_bytes)), 0);
    state.notice.clear();
    state.attachments = {
        counted_folder((root / "f1").string(), {1, c.folder_items - 1, c.folder_bytes})};
    ui::Attachment unreported = counted_folder((root / "f2").string(), {});
    // Absent stats mean the scan has not reported, which differs from a reported folder: that one
    // counts itself as an item even when it is empty.
    unreported.folder_stats.reset();
    if (c.f2_reported) unreported.folder_stats = ui::FolderStats{1, 0, 0};
    state.attachments.push_back(unreported);
    ui::Attachment file;
    file.path = sparse.string();
    state.attachments.push_back(file);  // one item of the total
    // Makes room for the file's own item. For 100000 this leaves 1 folder and 99998 files in f1,
    // and the file brings the total to exactly 100000.
    state.attachments[0].folder_stats->files -= 1;
    ui::check_attachment_limits(state);
    EXPECT_EQ(state.notice, c.notice) << c.name;
  }
}

// The file alone is exactly at the byte limit, which is allowed, so counting it again as part of
// its folder would double the total and raise the notice.
TEST_F(Composer, AFileInsideAnAddedFolderIsCountedOnce) {
  fs::path inner = write("big/inner.bin", "");
  // Extending the file by truncate sets its size without writing any data, so the test need not
  // write 20 GiB.
  ASSERT_EQ(::truncate(inner.c_str(), off_t(ui::kSendByteLimit)), 0);
  ui::add_attachment(state, inner.string(), ContentKind::File, false, {});
  ui::add_attachment(state, (root / "big").string(), ContentKind::Folder, false, {});
  // The file stays listed at index 0 beside its folder at index 1, so the overlap has to be
  // removed when the limits are checked.
  ui::apply_folder_scan(state, *state.attachments[1].scan_id,
                        ui::scan_folder_stats_with_filter((root / "big").string(), {}));
  EXPECT_EQ(state.notice, "");
}

}  // namespace
}  // namespace composer_test
