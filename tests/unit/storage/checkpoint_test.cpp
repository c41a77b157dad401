#include "engine/storage/checkpoint.h"

#include <gtest/gtest.h>

#include "fs/safe_fs.h"
#include "support.h"
#include "util/runtime.h"

namespace {

namespace fs = std::filesystem;
namespace blocking = engine::storage::blocking;
using namespace engine::storage;
using storage_test::read_file;
using storage_test::TempDir;
using storage_test::write_file;

using storage_test::MiB;

util::Sha256 counting_digest() {
  util::Sha256 d{};
  for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>(i);
  return d;
}

std::string as_string(const CheckpointRecord& r) {
  return std::string(r.begin(), r.end());
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CheckpointRecord, LittleEndianLayout) {
  auto record =
      encode_partial_checkpoint(0x0102030405060708, counting_digest(), 0x1112131415161718);
  std::string expected = "KAVRPRT3";
  expected += std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8);
  for (int i = 0; i < 32; ++i) expected += static_cast<char>(i);
  expected += std::string("\x18\x17\x16\x15\x14\x13\x12\x11", 8);
  ASSERT_EQ(record.size(), 56u);
  EXPECT_EQ(util::hex(as_string(record)), util::hex(expected));
}

// After a resume the next record goes to the other slot than the one resumed from, whichever
// slot that is and whatever bit 20 of the offsets says.
TEST(CheckpointRecord, FirstSlotAfterAResumeKeepsTheRecordResumedFrom) {
  struct Case {
    std::optional<uint64_t> slot0;
    std::optional<uint64_t> slot1;
    int next;
  };
  const Case cases[] = {
      {2 * MiB, 3 * MiB, 0},  {4 * MiB, 3 * MiB, 1}, {MiB, MiB, 0},
      {std::nullopt, MiB, 0}, {7, std::nullopt, 1},  {9 * MiB, 11 * MiB, 0},
      {11 * MiB, 9 * MiB, 1}, {std::nullopt, 0, 0},  {0, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(slot_after_resume(c.slot0, c.slot1), c.next)
        << c.slot0.value_or(UINT64_MAX) << " " << c.slot1.value_or(UINT64_MAX);
  }
}

TEST(CheckpointRecord, DecodesOnlyRecordsOfThisItem) {
  const auto sha = util::sha256("item");
  const uint64_t size = 10 * MiB;
  auto valid = encode_partial_checkpoint(size, sha, 3 * MiB);
  auto with = [&](size_t at, uint8_t byte) {
    auto r = valid;
    r[at] ^= byte;
    return std::vector<uint8_t>(r.begin(), r.end());
  };
  std::vector<uint8_t> longer(valid.begin(), valid.end());
  longer.push_back(0);
  auto beyond_size = encode_partial_checkpoint(size, sha, size + 1);
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    uint64_t partial_length;
    std::optional<uint64_t> expected;
  };
  const std::vector<Case> cases = {
      {"valid", {valid.begin(), valid.end()}, 5 * MiB, 3 * MiB},
      {"offset equals partial length", {valid.begin(), valid.end()}, 3 * MiB, 3 * MiB},
      {"offset beyond partial", {valid.begin(), valid.end()}, 3 * MiB - 1, std::nullopt},
      {"57 bytes", longer, 5 * MiB, std::nullopt},
      {"55 bytes", {valid.begin(), valid.end() - 1}, 5 * MiB, std::nullopt},
      {"other magic", with(7, 1), 5 * MiB, std::nullopt},
      {"other size", with(8, 1), 5 * MiB, std::nullopt},
      {"other hash", with(47, 0x80), 5 * MiB, std::nullopt},
      {"offset beyond size", {beyond_size.begin(), beyond_size.end()}, 20 * MiB, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_partial_checkpoint(c.bytes, size, sha, c.partial_length), c.expected)
        << c.name;
  }
}

TEST(CheckpointRecord, ResumesFromTheLargerValidOffset) {
  EXPECT_EQ(select_resume_checkpoint(2 * MiB, 3 * MiB), 3 * MiB);
  EXPECT_EQ(select_resume_checkpoint(4 * MiB, 3 * MiB), 4 * MiB);
  EXPECT_EQ(select_resume_checkpoint(MiB, MiB), MiB);
  EXPECT_EQ(select_resume_checkpoint(std::nullopt, MiB), MiB);
  EXPECT_EQ(select_resume_checkpoint(7, std::nullopt), 7u);
  EXPECT_EQ(select_resume_checkpoint(std::nullopt, std::nullopt), 0u);
}

TEST(PartialPaths, SitBesideTheDestination) {
  auto p = partial_file_paths("/r/dir/a.bin");
  EXPECT_EQ(p.partial, fs::path("/r/dir/a.bin.part"));
  EXPECT_EQ(p.meta0, fs::path("/r/dir/a.bin.part.meta0"));
  EXPECT_EQ(p.meta1, fs::path("/r/dir/a.bin.part.meta1"));

  std::string two_hundred(200, 'n');
  EXPECT_EQ(partial_file_paths("/r/" + two_hundred).partial,
            fs::path("/r/" + two_hundred + ".part"));
  std::string long_name(201, 'n');
  auto hashed = partial_file_paths("/r/dir/" + long_name);
  EXPECT_EQ(hashed.partial,
            fs::path("/r/dir/.raroruvud-" + util::hex(util::sha256(long_name)) + ".part"));
  EXPECT_EQ(hashed.meta1.parent_path(), fs::path("/r/dir"));

  auto invalid = partial_file_paths(std::string("/r/a\xff"));
  EXPECT_EQ(invalid.partial, fs::path("/r/a\xef\xbf\xbd.part"));

  EXPECT_EQ(checkpoint_temporary_path("/r/a.bin.part.meta0").parent_path(), fs::path("/r"));
  EXPECT_EQ(checkpoint_temporary_path("/r/a.bin.part.meta1")
                .filename()
                .string()
                .rfind("a.bin.part.tmp-" + std::to_string(::getpid()) + "-", 0),
            0u);
}

class CheckpointFiles : public ::testing::Test {
 protected:
  fs::path root() const { return dir_.path(); }
  PartialFilePaths paths() const { return partial_file_paths(dir_ / "a.bin"); }
  TempDir dir_;
  util::Sha256 sha_ = util::sha256("a.bin content");
};

TEST_F(CheckpointFiles, SaveWritesTheNamedSlotAndNoTemporaryFile) {
  ASSERT_TRUE(blocking::save_partial_checkpoint(root(), paths(), sha_, 5 * MiB, 0, 0));
  EXPECT_EQ(names_in(root()), std::vector<std::string>{"a.bin.part.meta0"});
  ASSERT_TRUE(blocking::save_partial_checkpoint(root(), paths(), sha_, 5 * MiB, MiB, 1));
  ASSERT_TRUE(blocking::save_partial_checkpoint(root(), paths(), sha_, 5 * MiB, 2 * MiB, 0));
  EXPECT_EQ(names_in(root()), (std::vector<std::string>{"a.bin.part.meta0", "a.bin.part.meta1"}));
  EXPECT_EQ(read_file(paths().meta0), as_string(encode_partial_checkpoint(5 * MiB, sha_, 2 * MiB)));
  EXPECT_EQ(read_file(paths().meta1), as_string(encode_partial_checkpoint(5 * MiB, sha_, MiB)));

  auto slot0 = blocking::read_partial_checkpoint(root(), paths().meta0, sha_, 5 * MiB, 4 * MiB);
  ASSERT_TRUE(slot0);
  EXPECT_EQ(*slot0, 2 * MiB);
  auto short_partial = blocking::read_partial_checkpoint(root(), paths().meta0, sha_, 5 * MiB, MiB);
  ASSERT_TRUE(short_partial);
  EXPECT_EQ(*short_partial, std::nullopt);
}

// A receiver killed while it wrote a record by name (a file system without unnamed files) leaves
// the temporary file; the receive that takes the partial file over removes it, and nothing else.
TEST_F(CheckpointFiles, StaleTemporaryRecordsOfEndedReceiversAreRemoved) {
  const std::string own = "a.bin.part.tmp-" + std::to_string(::getpid()) + "-5";
  const std::vector<std::string> kept = {"a.bin.part", "a.bin.part.meta0", own,
                                         "a.bin.part.tmp-x-1", "b.bin.part.tmp-1-2",
                                         "a.bin.part.tmp-12-"};
  for (const auto& name : kept) write_file(dir_ / name, "k");
  write_file(dir_ / "a.bin.part.tmp-999999999-1798386501256417373", "stale");
  write_file(dir_ / "a.bin.part.tmp-1-2", "stale");
  auto folder = blocking::DestinationFolder::of(root(), paths().partial);
  ASSERT_TRUE(folder);
  blocking::remove_stale_checkpoint_temporaries(*folder, paths());
  std::vector<std::string> sorted = kept;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names_in(root()), sorted);
}

TEST_F(CheckpointFiles, ReadTellsMissingAndInvalidFromUnsafe) {
  auto missing = blocking::read_partial_checkpoint(root(), paths().meta0, sha_, 1, 1);
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, std::nullopt);
  write_file(paths().meta0, std::string(57, 'x'));
  auto wrong_length = blocking::read_partial_checkpoint(root(), paths().meta0, sha_, 1, 1);
  ASSERT_TRUE(wrong_length);
  EXPECT_EQ(*wrong_length, std::nullopt);

  write_file(dir_ / "elsewhere", as_string(encode_partial_checkpoint(1, sha_, 1)));
  fs::create_symlink(dir_ / "elsewhere", paths().meta1);
  auto link = blocking::read_partial_checkpoint(root(), paths().meta1, sha_, 1, 1);
  EXPECT_FALSE(link);
  fs::remove(paths().meta1);
  fs::create_directory(paths().meta1);
  auto folder = blocking::read_partial_checkpoint(root(), paths().meta1, sha_, 1, 1);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().chain(),
            "refusing to open a symbolic link, junction, or non-file: " + paths().meta1.string());
}

TEST_F(CheckpointFiles, RefusedSaveLeavesNoTemporaryFile) {
  fs::create_directory(paths().meta1);
  auto saved = blocking::save_partial_checkpoint(root(), paths(), sha_, 5 * MiB, MiB, 1);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().chain(),
            "refusing unsafe resumable checkpoint: " + paths().meta1.string());
  EXPECT_EQ(names_in(root()), std::vector<std::string>{"a.bin.part.meta1"});

  fs::remove(paths().meta1);
  fs::create_symlink(dir_ / "nowhere", paths().meta1);
  auto onto_link = blocking::save_partial_checkpoint(root(), paths(), sha_, 5 * MiB, MiB, 1);
  ASSERT_FALSE(onto_link);
  EXPECT_EQ(names_in(root()), std::vector<std::string>{"a.bin.part.meta1"});
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

TEST_F(CheckpointFiles, AwaitedFormsRoundTrip) {
  auto offset =
      storage_test::run_here([&]() -> asio::awaitable<util::Result<std::optional<uint64_t>>> {
        KZ_CO_TRY_VOID(co_await save_partial_checkpoint(root(), paths(), sha_, 9, 9, 0));
        co_return co_await read_partial_checkpoint(root(), paths().meta0, sha_, 9, 9);
      }());
  ASSERT_TRUE(offset) << offset.error().chain();
  EXPECT_EQ(*offset, 9u);
}

}  // namespace
