#include "engine/storage/allocation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "engine/storage/checkpoint.h"
#include "engine/storage/reservations.h"
#include "support.h"
#include "support/deep_folder.h"
#include "util/runtime.h"

namespace {

namespace fs = std::filesystem;
namespace blocking = engine::storage::blocking;
using engine::ItemKind;
using engine::storage::DestinationAllocation;
using engine::storage::ReceivePathLease;
using storage_test::ScopedHome;
using storage_test::TempDir;
using storage_test::write_file;

struct Item {
  Item(std::string p, ItemKind k = ItemKind::File, std::string c = {})
      : path(std::move(p)), kind(k), content(std::move(c)) {}
  std::string path;
  ItemKind kind;
  std::string content;  // for kinds with data; its size and SHA-256 go into the manifest
};

// Every file below `folder` with its content, in path order.
std::set<std::pair<fs::path, std::string>> files_with_content(const fs::path& folder) {
  std::set<std::pair<fs::path, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.emplace(entry.path(), storage_test::read_file(entry.path()));
  }
  return files;
}

// Receive folder and HOME of one test, with the message folder inside it.
class AllocationTest : public ::testing::Test {
 protected:
  AllocationTest() : home_(dir_.path() / "home") { fs::create_directories(receive()); }

  fs::path receive() const { return dir_ / "recv"; }
  fs::path messages() const {
    return dir_ / "home" / ".local" / "share" / "RarorUvud" / "Messages";
  }

  util::Result<DestinationAllocation> allocate(const std::vector<Item>& items, bool reuse,
                                               bool with_hashes = true) {
    std::vector<std::string> paths;
    std::vector<ItemKind> kinds;
    std::vector<uint64_t> sizes;
    std::vector<std::optional<util::Sha256>> hashes;
    for (const auto& item : items) {
      paths.push_back(item.path);
      kinds.push_back(item.kind);
      bool has_data = item.kind != ItemKind::Directory;
      sizes.push_back(has_data ? item.content.size() : 0);
      hashes.push_back(has_data && with_hashes ? std::optional(util::sha256(item.content))
                                               : std::nullopt);
    }
    return blocking::allocate_destination_paths(receive(), paths, kinds, sizes, hashes, reuse);
  }

  // Final paths relative to their root, message items prefixed with "M:".
  std::vector<std::string> relative(const DestinationAllocation& a) {
    std::vector<std::string> out;
    for (const auto& p : a.final_paths) {
      auto r = p.lexically_relative(a.receive_root);
      if (r.empty() || *r.begin() == "..") {
        out.push_back("M:" + p.lexically_relative(a.message_root).string());
      } else {
        out.push_back(r.string());
      }
    }
    return out;
  }

  TempDir dir_;
  ScopedHome home_;
};

TEST_F(AllocationTest, RenamesWhatIsTakenOnDiskOrInTheBatch) {
  const std::string composed = "caf\xc3\xa9.txt";
  const std::string decomposed = "cafe\xcc\x81.txt";
  struct Case {
    std::string name;
    std::vector<std::string> on_disk;
    std::vector<Item> items;
    bool reuse;
    std::vector<std::string> expected;
    std::vector<bool> identical;
  };
  const std::vector<Case> cases = {
      {"taken once", {"report.pdf"}, {{"report.pdf"}}, false, {"report(1).pdf"}, {false}},
      {"taken twice",
       {"report.pdf", "report(1).pdf"},
       {{"report.pdf"}},
       false,
       {"report(2).pdf"},
       {false}},
      {"compound extension",
       {"Backup.TAR.GZ"},
       {{"Backup.TAR.GZ"}},
       false,
       {"Backup(1).TAR.GZ"},
       {false}},
      {"dot file", {".bashrc"}, {{".bashrc"}}, false, {".bashrc(1)"}, {false}},
      // This file system tells the two names apart, so nothing on disk is taken; on one that does
      // not, the exclusive creation and commit refuse instead of overwriting.
      {"case on disk", {"Report.PDF"}, {{"report.pdf"}}, false, {"report.pdf"}, {false}},
      {"case on disk and in batch",
       {"Report.PDF"},
       {{"Report.PDF"}, {"report.pdf"}},
       false,
       {"Report(1).PDF", "report.pdf"},
       {false, false}},
      {"case in batch",
       {},
       {{"Photo.JPG"}, {"photo.jpg"}},
       false,
       {"Photo.JPG", "photo(1).jpg"},
       {false, false}},
      {"composition in batch",
       {},
       {{composed}, {decomposed}},
       false,
       {composed, "cafe\xcc\x81(1).txt"},
       {false, false}},
      {"folder on disk without reuse",
       {"docs/old.txt"},
       {{"docs/a.txt"}, {"docs/b.txt"}},
       false,
       {"docs(1)/a.txt", "docs(1)/b.txt"},
       {false, false}},
      {"folder merged with reuse",
       {"docs/a.txt"},
       {{"docs/a.txt", ItemKind::File, "content of docs/a.txt"}, {"docs/b.txt"}},
       true,
       {"docs/a.txt", "docs/b.txt"},
       {true, false}},
      {"different content with reuse",
       {"docs/a.txt"},
       {{"docs/a.txt", ItemKind::File, "other content"}},
       true,
       {"docs/a(1).txt"},
       {false}},
      {"file where a folder would merge",
       {"docs"},
       {{"docs/a.txt"}},
       true,
       {"docs(1)/a.txt"},
       {false}},
      {"identical top-level file",
       {"report.pdf"},
       {{"report.pdf", ItemKind::File, "content of report.pdf"}},
       true,
       {"report.pdf"},
       {true}},
      {"reserved top-level names",
       {},
       {{".raroruvud-partials"}, {"raroruvud messages"}, {"RAROruvud Messages/x"}},
       false,
       {".raroruvud-partials(1)", "raroruvud messages(1)", "RAROruvud Messages(2)/x"},
       {false, false, false}},
      {"partial names of an earlier item",
       {},
       {{"a.txt"}, {"a.txt.part"}, {"a.txt.part.meta0"}},
       false,
       {"a.txt", "a.txt(1).part", "a.txt.part(1).meta0"},
       {false, false, false}},
      {"folder item and its files",
       {},
       {{"empty", ItemKind::Directory}, {"tree", ItemKind::Directory}, {"tree/sub/x"}},
       false,
       {"empty", "tree", "tree/sub/x"},
       {false, false, false}},
      {"text and image go to the message folder",
       {},
       {{"note.txt", ItemKind::Text, "hi"},
        {".raroruvud-partials", ItemKind::Text, "t"},
        {"shot.png", ItemKind::Image, "png"},
        {"note.txt"}},
       false,
       {"M:note.txt", "M:.raroruvud-partials", "M:shot.png", "note.txt"},
       {false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(receive());
    fs::create_directories(receive());
    for (const auto& p : c.on_disk) write_file(receive() / p, "content of " + p);
    auto result = allocate(c.items, c.reuse);
    ASSERT_TRUE(result) << result.error().chain();
    EXPECT_EQ(relative(*result), c.expected);
    EXPECT_EQ(result->identical, c.identical);
  }
}

TEST_F(AllocationTest, DanglingLinkCountsAsTaken) {
  fs::create_symlink(dir_ / "nowhere", receive() / "report.pdf");
  auto result = allocate({{"report.pdf"}}, true);
  ASSERT_TRUE(result);
  EXPECT_EQ(relative(*result), std::vector<std::string>{"report(1).pdf"});
}

TEST_F(AllocationTest, ALinkIsNeverMergedInto) {
  TempDir outside;
  fs::create_directories(receive() / "docs");
  fs::create_directory_symlink(outside.path(), receive() / "docs" / "sub");
  fs::create_directory_symlink(outside.path(), receive() / "top");
  auto result = allocate({{"docs/sub/a.txt"}, {"top/b.txt"}}, true);
  ASSERT_TRUE(result) << result.error().chain();
  EXPECT_EQ(relative(*result), (std::vector<std::string>{"docs/sub(1)/a.txt", "top(1)/b.txt"}));
  EXPECT_TRUE(fs::is_empty(outside.path()));
}

// Without digests (a streamed batch) nothing is known to be identical, but an existing file of the
// item's name and size may be: it is held for the item until the digest comes with its data. A
// file of another size is not, and the item takes the next free name.
TEST_F(AllocationTest, WithoutHashesAFileOfTheSameSizeMayBeTheItem) {
  write_file(receive() / "a.txt", "same");
  write_file(receive() / "d" / "b.txt", "same");
  write_file(receive() / "c.txt", "other size");
  auto result = allocate({{"a.txt", ItemKind::File, "same"},
                          {"d/b.txt", ItemKind::File, "same"},
                          {"c.txt", ItemKind::File, "same"}},
                         true, false);
  ASSERT_TRUE(result) << result.error().chain();
  EXPECT_EQ(relative(*result), (std::vector<std::string>{"a.txt", "d/b.txt", "c(1).txt"}));
  EXPECT_EQ(result->identical, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(result->maybe_identical, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(result->needs_no_room(), (std::vector<bool>{true, true, false}));
  // Without the reuse flag an existing file is never held for an item.
  auto plain = allocate({{"a.txt", ItemKind::File, "same"}}, false, false);
  ASSERT_TRUE(plain);
  EXPECT_EQ(relative(*plain), std::vector<std::string>{"a(1).txt"});
  EXPECT_EQ(plain->maybe_identical, std::vector<bool>{false});
}

TEST_F(AllocationTest, ShortensLongNames) {
  std::string long_name = std::string(296, 'a') + ".txt";
  write_file(receive() / (std::string(235, 'a') + "~.txt"), "x");
  auto result = allocate({{long_name}}, false);
  ASSERT_TRUE(result) << result.error().chain();
  EXPECT_EQ(relative(*result), std::vector<std::string>{std::string(232, 'a') + "~(1).txt"});
}

// The receiver tells the user of every item stored under another name than its own, and why.
TEST_F(AllocationTest, SaysWhyAnItemIsNotStoredUnderItsOwnName) {
  using engine::storage::kNameNumbered;
  using engine::storage::kNameShortened;
  const std::string long_name = std::string(296, 'a') + ".txt";
  struct Case {
    std::string name;
    std::vector<std::string> on_disk;
    std::vector<Item> items;
    std::vector<uint8_t> renamed;
  };
  const std::vector<Case> cases = {
      {"own names", {}, {{"a.txt"}, {"d", ItemKind::Directory}, {"d/b.txt"}}, {0, 0, 0}},
      {"taken on disk", {"report.pdf"}, {{"report.pdf"}}, {kNameNumbered}},
      {"a user's own partial name", {}, {{"a.bin"}, {"a.bin.part"}}, {0, kNameNumbered}},
      {"in a folder", {}, {{"d/a.bin"}, {"d/a.bin.part"}}, {0, kNameNumbered}},
      {"folder taken, its files keep their names",
       {"docs/x"},
       {{"docs", ItemKind::Directory}, {"docs/a.txt"}},
       {kNameNumbered, 0}},
      {"too long", {}, {{long_name}}, {kNameShortened}},
      {"too long and taken",
       {std::string(235, 'a') + "~.txt"},
       {{long_name}},
       {kNameShortened | kNameNumbered}},
      {"too long below a folder", {}, {{"d/" + long_name}}, {kNameShortened}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(receive());
    fs::create_directories(receive());
    for (const auto& name : c.on_disk) write_file(receive() / name, "x");
    auto result = allocate(c.items, false);
    ASSERT_TRUE(result) << result.error().chain();
    EXPECT_EQ(result->renamed, c.renamed) << ::testing::PrintToString(relative(*result));
  }
}

TEST_F(AllocationTest, MessageFolderIsCreatedAndResolvedForTextAndImagesOnly) {
  auto files = allocate({{"a"}, {"d", ItemKind::Directory}}, false);
  ASSERT_TRUE(files) << files.error().chain();
  EXPECT_FALSE(fs::exists(dir_ / "home"));
  EXPECT_EQ(files->message_root, fs::path());
  EXPECT_EQ(files->receive_root, fs::canonical(receive()));

  auto with_text = allocate({{"a"}, {"note.txt", ItemKind::Text, "hi"}}, false);
  ASSERT_TRUE(with_text) << with_text.error().chain();
  EXPECT_TRUE(fs::is_directory(messages()));
  EXPECT_EQ(with_text->message_root, fs::canonical(messages()));
}

// Files need only the receive folder; a message folder that cannot be made fails the batches that
// have text or images, naming where it was to be.
TEST_F(AllocationTest, UnmakeableMessageFolderStopsOnlyTextAndImages) {
  write_file(dir_ / "home", "a file where the home folder should be");
  auto files = allocate({{"a"}, {"d/b"}}, false);
  ASSERT_TRUE(files) << files.error().chain();
  EXPECT_EQ(relative(*files), (std::vector<std::string>{"a", "d/b"}));
  for (ItemKind kind : {ItemKind::Text, ItemKind::Image}) {
    auto messages_too = allocate({{"a"}, {"note", kind, "hi"}}, false);
    ASSERT_FALSE(messages_too);
    EXPECT_EQ(messages_too.error().chain(), "create message storage base " +
                                                (dir_ / "home" / ".local" / "share").string() +
                                                ": Not a directory");
  }
}

// A partial file that no checkpoint vouches for as the item's (another item's, left by an
// interrupted transfer of a different file under the same name, or one whose checkpoints are gone)
// makes its name taken: the item gets the next name and the stale files stay for their own item.
// A partial file of the item itself keeps the name, and the bytes its checkpoint vouches for need
// no room again.
TEST_F(AllocationTest, PartialFilesOfAnotherItemTakeTheirName) {
  const std::string mine = "the item's own content, long enough for a checkpoint";
  const std::string other_same_size(mine.size(), 'x');
  const std::string other_size = "something else";
  struct Stale {
    std::string partial;  // relative path of the partial file; empty: none
    std::string content;  // whose checkpoint each slot holds
    uint64_t offset = 0;
    bool slot_only = false;  // the checkpoint without its partial file
    bool no_checkpoint = false;
  };
  struct Case {
    std::string name;
    std::vector<Stale> stale;
    std::string item;
    bool with_hashes;
    std::string expected;
    uint64_t partial_bytes;
  };
  const std::vector<Case> cases = {
      {"nothing there", {}, "a.bin", true, "a.bin", 0},
      {"own partial", {{"a.bin.part", mine, 20}}, "a.bin", true, "a.bin", 20},
      {"own partial, streamed", {{"a.bin.part", mine, 20}}, "a.bin", false, "a.bin", 20},
      {"other item of another size", {{"a.bin.part", other_size, 5}}, "a.bin", true, "a(1).bin", 0},
      {"other size, streamed", {{"a.bin.part", other_size, 5}}, "a.bin", false, "a(1).bin", 0},
      {"other item of the same size",
       {{"a.bin.part", other_same_size, 20}},
       "a.bin",
       true,
       "a(1).bin",
       0},
      // A streamed batch tells its digests only with the data; the item itself moves then.
      {"same size, streamed", {{"a.bin.part", other_same_size, 20}}, "a.bin", false, "a.bin", 20},
      {"checkpoint without its partial",
       {{"a.bin.part", mine, 0, true}},
       "a.bin",
       true,
       "a(1).bin",
       0},
      {"partial with data but no checkpoint",
       {{"a.bin.part", mine, 5, false, true}},
       "a.bin",
       true,
       "a(1).bin",
       0},
      // A receiver that ended before the item's first checkpoint left it empty: it is taken up.
      {"empty partial without a checkpoint",
       {{"a.bin.part", mine, 0, false, true}},
       "a.bin",
       true,
       "a.bin",
       0},
      {"in a folder", {{"d/a.bin.part", other_size, 5}}, "d/a.bin", true, "d/a(1).bin", 0},
      {"counter names pass over stale partials too",
       {{"a.bin.part", other_size, 5}, {"a(1).bin.part", other_same_size, 7}},
       "a.bin",
       true,
       "a(2).bin",
       0},
      {"a moved item resumes under its counter name",
       {{"d/a.bin.part", other_size, 5}, {"d/a(1).bin.part", mine, 20}},
       "d/a.bin",
       true,
       "d/a(1).bin",
       20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(receive());
    fs::create_directories(receive());
    for (const auto& st : c.stale) {
      const fs::path partial = receive() / st.partial;
      if (!st.slot_only) write_file(partial, st.content.substr(0, st.offset));
      if (st.no_checkpoint) continue;
      fs::create_directories(partial.parent_path());
      auto record = engine::storage::encode_partial_checkpoint(st.content.size(),
                                                               util::sha256(st.content), st.offset);
      write_file(partial.string() + ".meta0", std::string(record.begin(), record.end()));
    }
    const auto before = files_with_content(receive());
    auto result = allocate({{c.item, ItemKind::File, mine}}, true, c.with_hashes);
    ASSERT_TRUE(result) << result.error().chain();
    EXPECT_EQ(relative(*result), std::vector<std::string>{c.expected});
    EXPECT_EQ(result->partial_bytes, std::vector<uint64_t>{c.partial_bytes});
    EXPECT_EQ(files_with_content(receive()), before);
  }
}

// A receiver that ended between committing an item and removing its checkpoints left them beside
// the delivered file, with no partial file. They are removed when the name is met again, as long
// as their record names that very file and nothing else could be using them: a partial file there,
// a record of other content or a name another receive holds keep them. The item itself is placed
// as for any existing file: kept as identical when its digest is known, held for the item until
// its digest comes when the batch streams its digests (an existing file of the same size), else
// the next free name.
TEST_F(AllocationTest, CheckpointsThatACommitLeftBesideItsFileAreRemoved) {
  const std::string mine(3 << 20, 'm');
  const std::string other(mine.size(), 'o');
  struct Left {
    std::string file;      // relative path of the delivered file
    std::string content;   // its content
    std::string recorded;  // whose size and SHA-256 the checkpoints name
    bool partial = false;  // a partial file beside it too
  };
  struct Case {
    std::string name;
    std::vector<Left> left;
    std::string item;
    bool with_hashes;
    bool reuse;
    bool reserved;
    std::string expected;
    bool identical;
    std::vector<std::string> kept;  // checkpoints that stay
  };
  const std::vector<Case> cases = {
      {"digest known", {{"a.bin", mine, mine}}, "a.bin", true, true, false, "a.bin", true, {}},
      {"streamed", {{"a.bin", mine, mine}}, "a.bin", false, true, false, "a.bin", false, {}},
      {"sender cannot resume",
       {{"a.bin", mine, mine}},
       "a.bin",
       true,
       false,
       false,
       "a(1).bin",
       false,
       {}},
      {"in a folder",
       {{"d/a.bin", mine, mine}},
       "d/a.bin",
       false,
       true,
       false,
       "d/a.bin",
       false,
       {}},
      // Held for the item, a.bin is not passed over: the name after it is met, and cleared, only
      // once the digest has shown a.bin to be another file.
      {"at a counter name",
       {{"a.bin", other, other}, {"a(1).bin", mine, mine}},
       "a.bin",
       false,
       true,
       false,
       "a.bin",
       false,
       {"a(1).bin.part.meta0", "a(1).bin.part.meta1"}},
      {"record of other content",
       {{"a.bin", mine, other}},
       "a.bin",
       true,
       true,
       false,
       "a.bin",
       true,
       {"a.bin.part.meta0", "a.bin.part.meta1"}},
      {"partial file there",
       {{"a.bin", mine, mine, true}},
       "a.bin",
       true,
       true,
       false,
       "a.bin",
       true,
       {"a.bin.part.meta0", "a.bin.part.meta1"}},
      {"name held by another receive",
       {{"a.bin", mine, mine}},
       "a.bin",
       true,
       true,
       true,
       "a(1).bin",
       false,
       {"a.bin.part.meta0", "a.bin.part.meta1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(receive());
    fs::create_directories(receive());
    for (const auto& left : c.left) {
      const fs::path file = receive() / left.file;
      fs::create_directories(file.parent_path());
      write_file(file, left.content);
      // The last two checkpoints of a whole item: the one before the end and the end itself.
      const auto sha = util::sha256(left.recorded);
      const auto before =
          engine::storage::encode_partial_checkpoint(left.recorded.size(), sha, uint64_t{2} << 20);
      const auto end = engine::storage::encode_partial_checkpoint(left.recorded.size(), sha,
                                                                  left.recorded.size());
      write_file(file.string() + ".part.meta0", std::string(before.begin(), before.end()));
      write_file(file.string() + ".part.meta1", std::string(end.begin(), end.end()));
      if (left.partial) write_file(file.string() + ".part", left.recorded);
    }
    std::optional<ReceivePathLease> held;
    if (c.reserved) held.emplace(ReceivePathLease::reserve({receive() / c.left.front().file}));
    auto result = allocate({{c.item, ItemKind::File, mine}}, c.reuse, c.with_hashes);
    ASSERT_TRUE(result) << result.error().chain();
    EXPECT_EQ(relative(*result), std::vector<std::string>{c.expected});
    EXPECT_EQ(result->identical, std::vector<bool>{c.identical});
    std::vector<std::string> checkpoints;
    for (const auto& entry : fs::recursive_directory_iterator(receive())) {
      const std::string rel = entry.path().lexically_relative(receive()).string();
      if (rel.find(".part.meta") != std::string::npos) checkpoints.push_back(rel);
    }
    std::sort(checkpoints.begin(), checkpoints.end());
    EXPECT_EQ(checkpoints, c.kept);
    for (const auto& left : c.left) {
      EXPECT_TRUE(storage_test::read_file(receive() / left.file) == left.content) << left.file;
    }
  }
}

// An empty partial file without a checkpoint that a running receive holds locked is that receive's
// own, just before its first checkpoint: another item takes the next name.
TEST_F(AllocationTest, AnEmptyPartialThatARunningReceiveHoldsTakesItsName) {
  const std::string mine = "the item's own content";
  fs::create_directories(receive());
  const fs::path partial = receive() / "a.bin.part";
  write_file(partial, "");
  const int held = ::open(partial.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  auto result = allocate({{"a.bin", ItemKind::File, mine}}, true, true);
  ::close(held);
  ASSERT_TRUE(result) << result.error().chain();
  EXPECT_EQ(relative(*result), std::vector<std::string>{"a(1).bin"});
}

// Names are shortened only where the file system's own path limit calls for it, and a path that no
// name fits in any more is named in the error.
TEST_F(AllocationTest, DeepFoldersUseTheFileSystemsPathLimit) {
  const long path_max = ::pathconf(receive().c_str(), _PC_PATH_MAX);
  ASSERT_GT(path_max, 1100) << "a file system with a larger path limit than 1023 bytes is needed";
  const size_t longest_path = static_cast<size_t>(path_max) - 1;
  struct Case {
    std::string name;
    size_t folder_length;
    std::string item;
    std::string expected;  // the final path below the folder, or the error with {} for the folder
  };
  const std::vector<Case> cases = {
      {"1017-byte folder", 1017, "leaf.txt", "leaf.txt"},
      {"1017-byte folder, nested", 1017, "sub/leaf.txt", "sub/leaf.txt"},
      {"six bytes left", longest_path - 6, "leaf.txt", "le~.t"},
      {"no byte left for the file", longest_path - 3, "x/leaf.txt",
       "cannot store {}/x/leaf.txt: destination path is too long for another filename component"},
      {"no byte left at the top", longest_path - 1, "leaf.txt",
       "cannot store {}/leaf.txt: destination path is too long for another filename component"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "deep");
    const fs::path folder = test_support::folder_of_length(dir_ / "deep", c.folder_length);
    ASSERT_EQ(folder.native().size(), c.folder_length);
    auto result = blocking::allocate_destination_paths(folder, {c.item}, {ItemKind::File}, {1},
                                                       {util::sha256("x")}, false);
    std::string expected = c.expected;
    if (auto at = expected.find("{}"); at != std::string::npos) {
      expected.replace(at, 2, folder.string());
    }
    EXPECT_EQ(result ? result->final_paths.front().lexically_relative(folder).string()
                     : result.error().chain(),
              expected);
  }
}

TEST_F(AllocationTest, RefusesBadInput) {
  auto mismatch = blocking::allocate_destination_paths(receive(), {"a", "b"}, {ItemKind::File}, {1},
                                                       {std::nullopt}, false);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().chain(),
            "transfer item paths, kinds, and content details do not match");

  auto unsafe = allocate({{"ok"}, {"a/../b"}}, false);
  ASSERT_FALSE(unsafe);
  EXPECT_EQ(unsafe.error().chain(), "unsafe relative path in transfer");

  auto missing = blocking::allocate_destination_paths(dir_ / "no-such", {"a"}, {ItemKind::File},
                                                      {1}, {std::nullopt}, false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "resolve receive directory " + (dir_ / "no-such").string());
}

TEST_F(AllocationTest, ReservationsKeepConcurrentBatchesApart) {
  auto first = allocate({{"report.pdf"}, {"docs/a.txt"}}, false);
  ASSERT_TRUE(first);
  auto lease = ReceivePathLease::reserve(first->final_paths);
  EXPECT_EQ(lease.keys().size(), 8u);

  auto second = allocate({{"Report.PDF"}, {"docs/a.txt"}, {"report.pdf.part"}}, false);
  ASSERT_TRUE(second);
  // "docs" itself is not reserved, only the paths the first batch will write.
  EXPECT_EQ(relative(*second),
            (std::vector<std::string>{"Report(1).PDF", "docs/a(1).txt", "report.pdf(1).part"}));

  // A batch whose lease was dropped (a new receive folder, say) does not compete with itself.
  lease = ReceivePathLease();
  auto again = allocate({{"report.pdf"}}, false);
  ASSERT_TRUE(again);
  EXPECT_EQ(relative(*again), std::vector<std::string>{"report.pdf"});
}

// The keys an allocation makes while it chooses each path are those that reserving its final paths
// makes from the paths themselves: names with counters, folders, a text, a name whose partial
// files get a digest for a name, names that only the Unicode tables lower-case.
TEST_F(AllocationTest, TheKeysMadeWhileAllocatingAreThoseOfTheFinalPaths) {
  write_file(receive() / "taken.txt", "on disk");
  fs::create_directories(receive() / "Docs");
  write_file(receive() / "Docs" / "a.txt", "on disk");
  const std::string long_name = std::string(230, 'n') + ".bin";
  const std::vector<Item> items{
      {"taken.txt", ItemKind::File, "x"},
      {"Docs", ItemKind::Directory},
      {"Docs/a.txt", ItemKind::File, "y"},
      {"Docs/A.TXT", ItemKind::File, "z"},
      {"Docs/Sub/\xc3\x89t\xc3\xa9 \xce\x9f\xce\xa3.txt", ItemKind::File, "w"},
      {"Docs/Sub/" + long_name, ItemKind::File, "v"},
      {"loose.bin", ItemKind::File, "u"},
      {"note.txt", ItemKind::Text, "t"},
  };
  for (bool reuse : {false, true}) {
    SCOPED_TRACE(reuse);
    auto result = allocate(items, reuse);
    ASSERT_TRUE(result) << result.error().chain();
    ASSERT_TRUE(result->final_path_keys);
    const auto made = ReceivePathLease::reserve(result->final_path_keys).keys();
    const auto from_paths = ReceivePathLease::reserve(result->final_paths).keys();
    EXPECT_EQ(made.size(), 4 * items.size());
    EXPECT_EQ(made, from_paths);
  }
}

TEST_F(AllocationTest, AwaitedUnderTheAllocationLock) {
  auto result =
      storage_test::run_here([&]() -> asio::awaitable<util::Result<DestinationAllocation>> {
        KZ_CO_TRY(auto guard, co_await engine::storage::lock_receive_allocation());
        std::vector<std::string> paths{"x.bin"};
        std::vector<ItemKind> kinds{ItemKind::File};
        std::vector<uint64_t> sizes{3};
        std::vector<std::optional<util::Sha256>> hashes{util::sha256("abc")};
        co_return co_await engine::storage::allocate_destination_paths(receive(), paths, kinds,
                                                                       sizes, hashes, false);
      }());
  ASSERT_TRUE(result) << result.error().chain();
  EXPECT_EQ(relative(*result), std::vector<std::string>{"x.bin"});
}

}  // namespace
