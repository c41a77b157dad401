/*
 * Checks a small store that remembers file digests between runs, keyed by a stamp of device,
 * inode, size and times. Entries become a strict text format through remembered_digests_text() and
 * come back through parse_remembered_digests(), which gives an empty list for text it does not
 * accept. update_remembered_digests() takes the stamps to forget and the entries to add, in that
 * order, and load_remembered_digests() reads the result, oldest entry first. A store that cannot
 * be read counts as empty, so the failure costs a remembered digest and not the send.
 */
#include "engine/send/remembered_digests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/files_and_tickets.h"
#include "test_support.h"
#include "unit/storage/support.h"

namespace {

using engine::FileStamp;
using engine::RememberedDigest;

// Everything but the inode is fixed, so entries with the same inode carry the same stamp and
// differ at most in their digest. The 7 nanoseconds show that the fraction is padded to nine
// digits.
RememberedDigest entry(uint64_t inode, std::string_view content) {
  FileStamp s;
  s.device = 2049;
  s.inode = inode;
  s.size = 5u << 20;
  s.change_seconds = 1797700000;
  s.change_nanoseconds = 123456789;
  s.modify_seconds = 1797699999;
  s.modify_nanoseconds = 7;
  return {s, util::sha256(content)};
}

const std::string kHeader = "kavri remembered digests 1\n";

// Finds a digest by the whole stamp, so a file whose size or times have changed is not matched by
// its inode alone.
std::optional<util::Sha256> digest_for(const std::vector<RememberedDigest>& entries,
                                       const FileStamp& stamp) {
  for (const auto& e : entries) {
    if (e.stamp == stamp) return e.digest;
  }
  return std::nullopt;
}

TEST(RememberedDigestsText, WrittenTextReadsBackAndIsTheOnlyTextAccepted) {
  const std::vector<RememberedDigest> entries = {entry(11, "a"), entry(12, "b")};
  const std::string text = engine::remembered_digests_text(entries);
  EXPECT_EQ(text.substr(0, kHeader.size()), kHeader);
  // Cuts out the first entry with its line end: the distance from the end of the header to the
  // next newline, plus one.
  EXPECT_EQ(text.substr(kHeader.size(), text.find('\n', kHeader.size()) - kHeader.size() + 1),
            "2049 11 5242880 1797700000.123456789 1797699999.000000007 " +
                util::hex(util::sha256("a")) + "\n");
  EXPECT_EQ(engine::parse_remembered_digests(text), entries);
  EXPECT_TRUE(engine::parse_remembered_digests(kHeader).empty());

  const std::string line =
      text.substr(kHeader.size(), text.find('\n', kHeader.size()) + 1 - kHeader.size());
  struct Case {
    const char* name;
    std::string text;
  };
  // Most cases make one small change to a line that is valid. One bad line costs the whole text:
  // in "one file twice" the first line is good by itself, and still nothing is returned.
  // 18446744073709551616 is 2 to the power 64, one more than the field can hold.
  const std::vector<Case> rejected = {
      {"empty", ""},
      {"no header", line},
      {"header without line end", kHeader.substr(0, kHeader.size() - 1)},
      {"torn line", kHeader + line.substr(0, line.size() - 5)},
      {"plus sign", kHeader + "+" + line},
      {"leading zero", kHeader + "0" + line},
      {"tab", kHeader + "2049\t" + line.substr(5)},
      {"carriage return", kHeader + line.substr(0, line.size() - 1) + "\r\n"},
      {"seventh field", kHeader + line.substr(0, line.size() - 1) + " 1\n"},
      {"short digest", kHeader + line.substr(0, line.size() - 2) + "\n"},
      {"capital digest",
       kHeader + "2049 11 5242880 1.000000000 1.000000000 " + std::string(64, 'A') + "\n"},
      {"eight-digit fraction",
       kHeader + "2049 11 5242880 1.00000000 1.000000000 " + std::string(64, 'a') + "\n"},
      {"no fraction", kHeader + "2049 11 5242880 1 1.000000000 " + std::string(64, 'a') + "\n"},
      {"negative time",
       kHeader + "2049 11 5242880 -1.000000000 1.000000000 " + std::string(64, 'a') + "\n"},
      {"device past 64 bits", kHeader + "18446744073709551616 11 5 1.000000000 1.000000000 " +
                                  std::string(64, 'a') + "\n"},
      {"one file twice", kHeader + line + line},
      {"blank line", kHeader + line + "\n"},
  };
  for (const auto& c : rejected) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(engine::parse_remembered_digests(c.text).empty());
  }

  // The bound holds for what is read as for what is written.
  std::vector<RememberedDigest> full;
  for (uint64_t i = 0; i < engine::kRememberedDigestLimit; ++i) full.push_back(entry(i, "x"));
  const std::string at_limit = engine::remembered_digests_text(full);
  EXPECT_LE(at_limit.size(), engine::kRememberedDigestsTextLimit);
  EXPECT_EQ(engine::parse_remembered_digests(at_limit).size(), engine::kRememberedDigestLimit);
  // One entry over the limit makes the text read back as empty, not as the first entries up to the
  // limit.
  full.push_back(entry(engine::kRememberedDigestLimit, "x"));
  EXPECT_TRUE(engine::parse_remembered_digests(engine::remembered_digests_text(full)).empty());
}

TEST(RememberedDigestsStore, KeepsTheNewestEntryPerFileUpToTheLimit) {
  send_test::TempDir dir;
  const std::filesystem::path store = dir.path() / "cache/RarorUvud/remembered-digests";
  // Neither the file nor its folders exist yet, which reads as an empty store.
  EXPECT_TRUE(engine::load_remembered_digests(store).empty());

  std::vector<RememberedDigest> first;
  for (uint64_t i = 0; i < engine::kRememberedDigestLimit; ++i) first.push_back(entry(i, "old"));
  engine::update_remembered_digests(store, {}, first);
  EXPECT_EQ(engine::load_remembered_digests(store), first);
  struct stat st {};
  ASSERT_EQ(::stat(store.c_str(), &st), 0);
  // The mask leaves out the file type bits. The file is open to its owner alone, and so is the
  // folder made for it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(store.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A new entry for file 5 replaces its old one and is the newest; file 9 is forgotten; two more
  // files push out the oldest.
  const RememberedDigest changed = entry(5, "new");
  const RememberedDigest extra = entry(5000, "extra");
  const RememberedDigest third = entry(5001, "third");
  // With N as the limit, the store holds N entries. Dropping files 5 and 9 leaves N - 2, the three
  // new ones make N + 1, and the oldest, inode 0, has to go.
  engine::update_remembered_digests(store, std::vector<FileStamp>{entry(9, "").stamp},
                                    std::vector<RememberedDigest>{changed, extra, third});
  std::vector<RememberedDigest> expected;
  for (const auto& e : first) {
    if (e.stamp.inode != 5 && e.stamp.inode != 9) expected.push_back(e);
  }
  // The changed entry moves to the end with the new ones and does not keep its old place, so it
  // will be pushed out later than its neighbours.
  expected.push_back(changed);
  expected.push_back(extra);
  expected.push_back(third);
  expected.erase(expected.begin(), expected.end() - engine::kRememberedDigestLimit);
  const auto loaded = engine::load_remembered_digests(store);
  EXPECT_EQ(loaded, expected);
  EXPECT_EQ(loaded.front().stamp.inode, 1u);
  EXPECT_EQ(digest_for(loaded, changed.stamp), changed.digest);
  EXPECT_EQ(digest_for(loaded, entry(9, "").stamp), std::nullopt);
  // Any other stamp of the same file finds nothing.
  FileStamp touched = changed.stamp;
  // One nanosecond is enough to make it another stamp.
  touched.modify_nanoseconds += 1;
  EXPECT_EQ(digest_for(loaded, touched), std::nullopt);
}

TEST(RememberedDigestsStore, AStoreThatCannotBeReadOrWrittenIsEmpty) {
  send_test::TempDir dir;
  // A folder, a link and a file the size of the limit plus one are read as no store at all.
  const std::filesystem::path folder = dir.path() / "folder";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(engine::load_remembered_digests(folder).empty());
  const std::filesystem::path real = dir.path() / "real";
  EXPECT_TRUE(
      engine::update_remembered_digests(real, {}, std::vector<RememberedDigest>{entry(1, "a")}));
  ASSERT_EQ(engine::load_remembered_digests(real).size(), 1u);
  // The link leads to a store that was just loaded with one entry, so the empty result comes from
  // the link and not from the content.
  std::filesystem::create_symlink(real, dir.path() / "link");
  EXPECT_TRUE(engine::load_remembered_digests(dir.path() / "link").empty());
  test_support::write_file(dir.path() / "huge",
                           std::string(engine::kRememberedDigestsTextLimit + 1, 'k'));
  EXPECT_TRUE(engine::load_remembered_digests(dir.path() / "huge").empty());
  // A store below a file cannot be written; that is no error, and nothing appears.
  const std::filesystem::path blocked = real / "RarorUvud" / "remembered-digests";
  EXPECT_FALSE(
      engine::update_remembered_digests(blocked, {}, std::vector<RememberedDigest>{entry(1, "a")}));
  EXPECT_TRUE(engine::load_remembered_digests(blocked).empty());
  // Nothing to change is no failure, even there.
  EXPECT_TRUE(engine::update_remembered_digests(blocked, {}, {}));
}

TEST(RememberedDigestsStore, LiesInTheUsersCacheFolder) {
  struct Case {
    std::optional<std::string> home;
    std::optional<std::string> cache_home;
    std::optional<std::string> expected;
  };
  // An absolute XDG_CACHE_HOME wins, with or without HOME. A relative or empty one is passed over
  // for .cache under HOME, which must itself be absolute; when neither will do there is no path at
  // all, so a store does not land in the current folder.
  const std::vector<Case> cases = {
      {"/home/ana", std::nullopt, "/home/ana/.cache/RarorUvud/remembered-digests"},
      {"/home/ana", "/var/cache/ana", "/var/cache/ana/RarorUvud/remembered-digests"},
      {"/home/ana", "relative/cache", "/home/ana/.cache/RarorUvud/remembered-digests"},
      {"/home/ana", "", "/home/ana/.cache/RarorUvud/remembered-digests"},
      {std::nullopt, "/var/cache/ana", "/var/cache/ana/RarorUvud/remembered-digests"},
      {std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"relative/home", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home.value_or("(unset)") + " " + c.cache_home.value_or("(unset)"));
    // Both variables are set for the length of one round, so they must stay in scope until the
    // path has been asked for.
    storage_test::ScopedEnv home("HOME", c.home);
    storage_test::ScopedEnv cache_home("XDG_CACHE_HOME", c.cache_home);
    auto path = engine::remembered_digests_path();
    EXPECT_EQ(path ? std::optional<std::string>(path->string()) : std::nullopt, c.expected);
  }
}

}  // namespace
