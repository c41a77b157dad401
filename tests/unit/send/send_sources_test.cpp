/*
 * Checks how selected paths become the flat list of transfer items, and how that list is then
 * sized and hashed. The expansion tests build a temporary tree or register memory payloads, call
 * expand_send_sources, and compare the items or the exact error chain. The preparation tests drive
 * coroutines through rt::block_on and look at sizes, digests and the flags that say when hashing
 * happens. Memory payloads live in a store keyed by path and reached without a handle, so the
 * tests here register paths that no other test in the file uses.
 */
#include "engine/send/send_sources.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/memory_payload.h"
#include "test_support.h"
#include "util/runtime.h"

namespace {

using engine::ItemKind;
using engine::SendSource;
using engine::TransferItem;
namespace fs = std::filesystem;

// The kind is File for folders too: expansion finds out by itself that the path is a directory and
// walks it. With no filter given, nothing is excluded.
SendSource file_source(std::string path, engine::FolderFilter filter = {}) {
  return {std::move(path), std::move(filter), ItemKind::File};
}

// Drops the kind and the source path, so a test that compares through this helper checks only
// names and their order.
std::vector<std::string> paths_of(const std::vector<TransferItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.path);
  return out;
}

// Byte order puts "A.txt" (0x41) before "a" (0x61) and "b.txt" (0x62). Pre-order means a folder's
// entry comes first and its whole content follows before the next sibling, hence "Docs/a/z.txt"
// ahead of "Docs/b.txt".
TEST(ExpandSources, FolderWalkIsPreOrderInByteOrder) {
  send_test::TempDir dir;
  dir.write("Docs/b.txt", "b");
  dir.write("Docs/a/z.txt", "z");
  dir.write("Docs/A.txt", "A");
  const std::string docs = dir.str("Docs");
  auto items = engine::expand_send_sources(std::vector{file_source(docs)});
  ASSERT_TRUE(items) << items.error().chain();
  // An item's path starts at the selected folder's own name and never shows where that folder lies
  // on disk; the second field holds the full path to read from. Directories have nothing to read,
  // so theirs is empty.
  const std::vector<TransferItem> expected = {
      {"Docs", std::nullopt, ItemKind::Directory},
      {"Docs/A.txt", docs + "/A.txt", ItemKind::File},
      {"Docs/a", std::nullopt, ItemKind::Directory},
      {"Docs/a/z.txt", docs + "/a/z.txt", ItemKind::File},
      {"Docs/b.txt", docs + "/b.txt", ItemKind::File},
  };
  EXPECT_EQ(*items, expected);
}

// One link makes the whole expansion fail; it is not left out with the rest still sent. A link
// chosen directly gets a different message from one met during a walk.
TEST(ExpandSources, SymbolicLinksAreRefusedNotFollowed) {
  send_test::TempDir dir;
  const std::string target = dir.write("outside/secret.txt", "secret");
  dir.write("Docs/ok.txt", "ok");
  dir.mkdir("Docs/skipped");
  fs::create_symlink(target, dir.path() / "Docs/link.txt");
  // In both folder cases the error names link.txt, not this link: the walk goes in byte order, so
  // "link.txt" comes up before "skipped" is entered.
  fs::create_symlink(dir.path() / "outside", dir.path() / "Docs/skipped/dirlink");
  fs::create_symlink(target, dir.path() / "toplink");

  struct Case {
    const char* what;
    std::vector<SendSource> sources;
    std::string error;
  };
  // The second case's filter matches link.txt twice, by its txt extension and by the link*
  // pattern, and still expects the refusal. A file filter therefore must not hide a link from the
  // check.
  const Case cases[] = {
      {"link inside a walked folder",
       {file_source(dir.str("Docs"))},
       "folder transfer does not follow symbolic links: " + dir.str("Docs/link.txt")},
      {"link whatever the filter says about its name",
       {file_source(dir.str("Docs"), {{}, {"txt"}, {"link*"}})},
       "folder transfer does not follow symbolic links: " + dir.str("Docs/link.txt")},
      {"selected link",
       {file_source(dir.str("toplink"))},
       "symbolic links cannot be sent: " + dir.str("toplink")},
      {"selected link as text",
       {{dir.str("toplink"), {}, ItemKind::Text}},
       "symbolic links cannot be sent: " + dir.str("toplink")},
  };
  for (const auto& c : cases) {
    auto items = engine::expand_send_sources(c.sources);
    ASSERT_FALSE(items) << c.what;
    EXPECT_EQ(items.error().chain(), c.error) << c.what;
  }
}

TEST(ExpandSources, ExcludedSubfolderIsNeverOpened) {
  send_test::TempDir dir;
  dir.write("P/src/main.rs", "fn main() {}");
  dir.write("P/target/out.bin", "x");
  // Works as a tripwire: a walk that entered target would meet this link and fail the expansion,
  // so success shows that the folder was left out before its entries were looked at.
  fs::create_symlink("/etc/passwd", dir.path() / "P/target/link");
  dir.write("P/notes.log", "l");
  const engine::FolderFilter filter{{"target"}, {"log"}, {}};
  auto items = engine::expand_send_sources(std::vector{file_source(dir.str("P"), filter)});
  ASSERT_TRUE(items) << items.error().chain();
  // Neither "P/target" itself nor the log file leaves an item behind; an excluded folder is not
  // sent as an empty one.
  EXPECT_EQ(paths_of(*items), (std::vector<std::string>{"P", "P/src", "P/src/main.rs"}));
}

// Names clash without regard to case, and the number goes before the extension. After "notes.txt",
// "NOTES.TXT" becomes "NOTES(1).TXT"; the third source finds (1) taken by that and gets
// "notes(2).txt"; the folder gets "notes(3).txt", and its content moves under the new name.
TEST(ExpandSources, TopLevelNamesAreUniqueEvenForExcludedFolders) {
  send_test::TempDir dir;
  const std::string a = dir.write("one/notes.txt", "1");
  const std::string b = dir.write("two/NOTES.TXT", "2");
  const std::string c = dir.write("three/notes.txt", "3");
  dir.mkdir("four/notes.txt");
  dir.write("four/notes.txt/inner", "i");
  dir.mkdir("five/build");
  const std::string after = dir.write("six/build", "f");
  // This filter excludes the selected folder itself, which then yields no item but still claims
  // its name. That is why the file "build" after it arrives as "build(1)".
  const engine::FolderFilter skip_build{{"build"}, {}, {}};
  auto items = engine::expand_send_sources(std::vector{
      file_source(a), file_source(b), file_source(c), file_source(dir.str("four/notes.txt")),
      file_source(dir.str("five/build"), skip_build), file_source(after)});
  ASSERT_TRUE(items) << items.error().chain();
  EXPECT_EQ(paths_of(*items),
            (std::vector<std::string>{"notes.txt", "NOTES(1).TXT", "notes(2).txt", "notes(3).txt",
                                      "notes(3).txt/inner", "build(1)"}));
}

TEST(ExpandSources, SourceRefusals) {
  send_test::TempDir dir;
  // The filter in the first case spells this name "EXCLUDED", so the case also shows that folder
  // names are matched without regard to case. With the one source excluded, the list is empty and
  // is refused as a count of 0.
  dir.mkdir("only/excluded");
  const std::string folder = dir.mkdir("afolder");
  const std::string sock_path = dir.str("sock");
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Binding is what creates the socket's entry on disk. The address starts out zeroed and the copy
  // stops one byte short of the field, so the path stays terminated.
  std::strncpy(addr.sun_path, sock_path.c_str(), sizeof(addr.sun_path) - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  // The FIFO sits inside a folder while the socket is selected directly, because the two ways of
  // meeting a special file have separate messages.
  dir.mkdir("walked");
  ASSERT_EQ(::mkfifo(dir.str("walked/fifo").c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::vector<SendSource> sources;
    std::string error;
  };
  // "afolder/.." points at a directory that exists, so its refusal comes from the missing name and
  // not from a failed lookup.
  const Case cases[] = {
      {"only excluded folders",
       {file_source(dir.str("only/excluded"), {{"EXCLUDED"}, {}, {}})},
       "invalid transfer item count 0"},
      {"missing path",
       {file_source(dir.str("missing"))},
       "input file unavailable: " + dir.str("missing") + ": No such file or directory"},
      {"root folder", {file_source("/")}, "send path has no file name"},
      {"parent reference", {file_source(dir.str("afolder/.."))}, "send path has no file name"},
      {"socket", {file_source(sock_path)}, "unsupported input: " + sock_path},
      {"special entry in a folder",
       {file_source(dir.str("walked"))},
       "unsupported folder entry: " + dir.str("walked/fifo")},
      {"typed text that is a folder",
       {{folder, {}, ItemKind::Text}},
       "typed text/image inputs must be files: " + folder},
  };
  for (const auto& c : cases) {
    auto items = engine::expand_send_sources(c.sources);
    ASSERT_FALSE(items) << c.what;
    EXPECT_EQ(items.error().chain(), c.error) << c.what;
  }
  ::close(fd);
}

// std::filesystem gives an empty file name for a path that ends in a separator, so the name has to
// be taken from the part before it. The extra slashes must not show up in the children's paths
// either.
TEST(ExpandSources, TrailingSeparatorsKeepTheName) {
  send_test::TempDir dir;
  dir.write("Docs/a", "a");
  auto items = engine::expand_send_sources(std::vector{file_source(dir.str("Docs") + "//")});
  ASSERT_TRUE(items) << items.error().chain();
  EXPECT_EQ(paths_of(*items), (std::vector<std::string>{"Docs", "Docs/a"}));
}

// Runs the test body in another working folder and goes back afterwards.
class InFolder {
 public:
  // The member initializer saves the old folder before the body changes it. The working folder
  // belongs to the whole process, so leaving it changed would affect later tests that use relative
  // paths.
  explicit InFolder(const fs::path& folder) : saved_(fs::current_path()) {
    fs::current_path(folder);
  }
  // A failing ASSERT returns from the test body, and this still runs then, which a plain call at
  // the end of the loop would not.
  ~InFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// "." names the working folder, which is sent under its own name however "." is written. A path
// that ends in ".." and the root keep having no name of their own.
TEST(ExpandSources, DotIsTheWorkingFolderUnderItsName) {
  send_test::TempDir dir;
  dir.write("Docs/a", "a");
  dir.mkdir("Docs/sub");
  struct Case {
    fs::path cwd;
    std::string path;
    std::vector<std::string> items;  // empty: fails with "send path has no file name"
  };
  // "./sub/.." would normalize to Docs, yet it is refused: the ending counts as written, not after
  // resolving it. "." has to be resolved to find its name, and with "/" as the working folder
  // there is none to find.
  const Case cases[] = {
      {dir.path() / "Docs", ".", {"Docs", "Docs/a", "Docs/sub"}},
      {dir.path() / "Docs", "./", {"Docs", "Docs/a", "Docs/sub"}},
      {dir.path() / "Docs", "././/.", {"Docs", "Docs/a", "Docs/sub"}},
      {dir.path() / "Docs", "./sub/..", {}},
      {dir.path() / "Docs/sub", "..", {}},
      {"/", ".", {}},
  };
  for (const auto& c : cases) {
    InFolder here(c.cwd);
    auto items = engine::expand_send_sources(std::vector{file_source(c.path)});
    if (c.items.empty()) {
      ASSERT_FALSE(items) << c.path;
      EXPECT_EQ(items.error().chain(), "send path has no file name") << c.path;
    } else {
      ASSERT_TRUE(items) << c.path << ": " << items.error().chain();
      EXPECT_EQ(paths_of(*items), c.items) << c.path;
      // Only the item's name is resolved; the path to read stays as typed, so "." gives "./a" and
      // "././/." gives "././/./a". Such a source is valid only while the working folder stays the
      // same. Index 1 is "Docs/a" in each case that succeeds.
      EXPECT_EQ((*items)[1].source, (fs::path(c.path) / "a").native()) << c.path;
    }
  }
}

// Paths registered with own need no file on disk. They pass as Text or Image and keep that kind,
// while File is refused for the same path.
TEST(ExpandSources, MemoryPayloads) {
  memory_payload::own("/virtual/expand/clip.txt", {'h', 'i'});
  memory_payload::own("/virtual/expand/", {'x'});
  struct Case {
    SendSource source;
    std::optional<TransferItem> item;
    const char* error;
  };
  const Case cases[] = {
      {{"/virtual/expand/clip.txt", {}, ItemKind::Text},
       TransferItem{"clip.txt", "/virtual/expand/clip.txt", ItemKind::Text},
       nullptr},
      {{"/virtual/expand/clip.txt", {}, ItemKind::Image},
       TransferItem{"clip.txt", "/virtual/expand/clip.txt", ItemKind::Image},
       nullptr},
      {{"/virtual/expand/clip.txt", {}, ItemKind::File},
       std::nullopt,
       "only text and clipboard images may be memory payloads"},
      {{"/virtual/expand/", {}, ItemKind::Text}, std::nullopt, nullptr},
  };
  // The last case has neither an item nor an error, so the loop expands it without checking
  // anything. Its name is checked after the loop through cases[3], which ties that check to the
  // position in the table.
  for (const auto& c : cases) {
    auto items = engine::expand_send_sources(std::vector{c.source});
    if (c.item) {
      ASSERT_TRUE(items) << items.error().chain();
      EXPECT_EQ(*items, std::vector{*c.item});
    } else if (c.error) {
      ASSERT_FALSE(items);
      EXPECT_EQ(items.error().chain(), c.error);
    }
  }
  // "/virtual/expand/" names "expand", like any path with a trailing separator.
  auto trailing = engine::expand_send_sources(std::vector{cases[3].source});
  ASSERT_TRUE(trailing);
  EXPECT_EQ((*trailing)[0].path, "expand");
  // The text after the last slash is "..", which is no name for a payload either, but the message
  // differs from the one for paths on disk.
  memory_payload::own("/virtual/..", {'x'});
  auto parent =
      engine::expand_send_sources(std::vector<SendSource>{{"/virtual/..", {}, ItemKind::Text}});
  ASSERT_FALSE(parent);
  EXPECT_EQ(parent.error().chain(), "memory payload name missing");
}

TEST(ExpandSources, ItemCountLimit) {
  std::vector<SendSource> sources;
  // One more than the limit. Payloads spare the test a hundred thousand files on disk, and empty
  // ones still count as items.
  for (int i = 0; i < 100001; ++i) {
    std::string path = "/virtual/limit/p" + std::to_string(i);
    memory_payload::own(path, {});
    sources.push_back({path, {}, ItemKind::Text});
  }
  auto over = engine::expand_send_sources(sources);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().chain(),
            "invalid transfer item count 100001: a transfer holds at most 100000 items, folders "
            "and the files in them included; send them in several transfers, or pack them into an "
            "archive and send that");
  // Leaves exactly 100000 sources, which must pass: the limit is inclusive.
  sources.pop_back();
  auto at_limit = engine::expand_send_sources(sources);
  ASSERT_TRUE(at_limit) << at_limit.error().chain();
  EXPECT_EQ(at_limit->size(), 100000u);

  // Past the limit the rest is still counted, a folder's files included: the refusal names what
  // the user chose, not the first count over the limit.
  send_test::TempDir dir;
  // The 250 files plus "Folder" and "Folder/sub" make 252 items, so with the 100000 payloads
  // before them the refusal must say 100252.
  for (int i = 0; i < 250; ++i) dir.write("Folder/sub/f" + std::to_string(i), "x");
  sources.push_back({dir.str("Folder"), {}, ItemKind::File});
  auto folder = engine::expand_send_sources(sources);
  ASSERT_FALSE(folder);
  EXPECT_TRUE(folder.error().chain().starts_with("invalid transfer item count 100252: "))
      << folder.error().chain();
}

TEST(PrepareItems, LooseItemsAreHashedFoldersStreamed) {
  send_test::TempDir dir;
  const std::string a = dir.write("a.txt", "abc");
  dir.write("D/x", "12345");
  dir.mkdir("Empty");
  memory_payload::own("/virtual/prepare/t.txt", {'h', 'e', 'l', 'l', 'o'});

  // Without a folder among the sources, the digests are computed during preparation, for the file
  // on disk and for the payload alike.
  auto loose = rt::block_on(engine::prepare_send_items_for_transfer(
      {file_source(a), {"/virtual/prepare/t.txt", {}, ItemKind::Text}}));
  ASSERT_TRUE(loose) << loose.error().chain();
  EXPECT_FALSE(loose->streamed_hashes);
  ASSERT_EQ(loose->items.size(), 2u);
  EXPECT_EQ(loose->items[0].size, 3u);
  EXPECT_EQ(loose->items[0].sha256, util::sha256("abc"));
  EXPECT_EQ(loose->items[1].size, 5u);
  EXPECT_EQ(loose->items[1].sha256, util::sha256("hello"));

  // A single folder switches the whole batch to streamed hashes, so even the loose a.txt, which
  // had a digest above, now comes without one.
  auto streamed = rt::block_on(engine::prepare_send_items_for_transfer(
      {file_source(a), file_source(dir.str("D")), file_source(dir.str("Empty"))}));
  ASSERT_TRUE(streamed) << streamed.error().chain();
  EXPECT_TRUE(streamed->streamed_hashes);
  ASSERT_EQ(streamed->items.size(), 4u);
  const std::pair<std::string, uint64_t> expected[] = {
      {"a.txt", 3}, {"D", 0}, {"D/x", 5}, {"Empty", 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(streamed->items[i].path, expected[i].first);
    EXPECT_EQ(streamed->items[i].size, expected[i].second);
    // An all-zero digest is how a prepared item shows that its hash has not been computed.
    EXPECT_EQ(streamed->items[i].sha256, util::Sha256{}) << i;
  }

  // The folder's presence decides on streaming, not the files in it. An empty folder is also a
  // valid transfer of one item, unlike an excluded one, which leaves none.
  auto only_empty =
      rt::block_on(engine::prepare_send_items_for_transfer({file_source(dir.str("Empty"))}));
  ASSERT_TRUE(only_empty);
  EXPECT_TRUE(only_empty->streamed_hashes);
  EXPECT_EQ(only_empty->items.size(), 1u);
}

}  // namespace

namespace {

// Hashing left for later changes nothing but the digests of a batch without folders: the items,
// their sizes and a folder batch's streamed hashing are those of the hashing preparation.
TEST(PrepareItems, HashingLaterLeavesOnlyTheLooseDigestsPending) {
  send_test::TempDir dir;
  const std::string a = dir.write("a.txt", "abc");
  dir.write("D/x", "12345");
  memory_payload::own("/virtual/prepare/later.txt", {'h', 'e', 'l', 'l', 'o'});
  const std::vector<SendSource> loose = {file_source(a),
                                         {"/virtual/prepare/later.txt", {}, ItemKind::Text}};
  const std::vector<SendSource> with_folder = {file_source(a), file_source(dir.str("D"))};

  struct Case {
    const char* name;
    std::vector<SendSource> sources;
    bool streamed;
    bool pending;
  };
  // Digests are pending only for the loose batch. A folder batch gets its hashes while streaming,
  // so there is nothing for a later hashing step to fill in and the flag stays false.
  const Case cases[] = {{"loose items", loose, false, true},
                        {"a folder", with_folder, true, false}};
  for (const auto& c : cases) {
    // The hashing preparation of the same sources serves as the reference for item count, paths
    // and sizes.
    auto now = rt::block_on(engine::prepare_send_items_for_transfer(c.sources));
    auto later = rt::block_on(engine::prepare_send_items_hashing_later(c.sources));
    ASSERT_TRUE(now && later) << c.name;
    EXPECT_FALSE(now->digests_pending) << c.name;
    EXPECT_EQ(later->digests_pending, c.pending) << c.name;
    EXPECT_EQ(later->streamed_hashes, c.streamed) << c.name;
    ASSERT_EQ(later->items.size(), now->items.size()) << c.name;
    for (size_t i = 0; i < now->items.size(); ++i) {
      EXPECT_EQ(later->items[i].path, now->items[i].path) << c.name << i;
      EXPECT_EQ(later->items[i].size, now->items[i].size) << c.name << i;
      // Zero in both cases, for different reasons: the loose digests are still to come, and the
      // folder's are left to the stream.
      EXPECT_EQ(later->items[i].sha256, util::Sha256{}) << c.name << i;
    }
  }
}

}  // namespace
