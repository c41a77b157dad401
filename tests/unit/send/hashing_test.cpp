/*
 * Checks hashing at two levels: engine::hash_source_file on a single path, and HashProducer over a
 * whole item list. In the producer tests the planned sizes match the disk unless a test alters
 * one, HashProducer::start takes the list, and rt::block_on runs a coroutine that receives batches
 * of item index and digest until the stream ends. drain() collects the batches, the error and the
 * result of finish(), while take_each() also claims the bytes kept for small files. Expected
 * digests come from util::sha256 over the same content in memory, or from fixed hex values.
 */
#include "engine/send/hashing.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <numeric>

#include <gtest/gtest.h>

#include "core/memory_payload.h"
#include "test_support.h"

namespace {

using engine::HashProducer;
using engine::ItemKind;
using engine::PreparedItem;

// A file's digest whatever its size falls on: the 256 KiB piece of a small file, the 1 MiB block
// of a large one read ahead on a second thread, the threshold between the two, and many blocks.
TEST(HashSource, FilesAndPayloads) {
  send_test::TempDir dir;
  // The product's low byte repeats after 256 bytes, and the shifted term changes it every 4096, so
  // neighbouring 256 KiB pieces hold different bytes and a piece read twice or out of turn changes
  // the digest.
  auto patterned = [](size_t n) {
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i) out[i] = char((i * 131) ^ (i >> 12));
    return out;
  };
  constexpr size_t kPiece = 262144;
  constexpr size_t kBlock = size_t(1) << 20;
  constexpr size_t kThreshold = size_t(4) << 20;
  // Sizes sit on a boundary and one byte to either side of it, where a short last read or an empty
  // one is easiest to get wrong. For example kThreshold + kBlock + 1 is 5242881 bytes: five whole
  // blocks and a tail of one byte.
  const size_t sizes[] = {0,
                          1,
                          kPiece - 1,
                          kPiece,
                          kPiece + 1,
                          2 * kPiece + 17,
                          kThreshold - 1,
                          kThreshold,
                          kThreshold + 1,
                          kThreshold + kBlock - 1,
                          kThreshold + kBlock + 1,
                          9 * kBlock + kPiece - 1,
                          17 * kBlock};
  struct Case {
    std::string source;
    uint64_t size;
    util::Sha256 digest;
  };
  std::vector<Case> cases;
  for (size_t size : sizes) {
    const std::string content = patterned(size);
    cases.push_back({dir.write("f" + std::to_string(size), content), size, util::sha256(content)});
  }
  // No file is written at this path, so the digest has to come from the registered bytes.
  memory_payload::own("/virtual/hash/p.txt", {'p', 'a', 'y'});
  cases.push_back({"/virtual/hash/p.txt", 3, util::sha256("pay")});
  for (const auto& c : cases) {
    auto hashed = engine::hash_source_file(c.source);
    ASSERT_TRUE(hashed) << hashed.error().chain();
    EXPECT_EQ(hashed->size, c.size) << c.source;
    EXPECT_EQ(hashed->digest, c.digest) << c.source;
  }
}

// The digests themselves, fixed: the standard values for these contents.
TEST(HashSource, KnownDigests) {
  send_test::TempDir dir;
  // The third content is 5 MiB, over the 4 MiB threshold, so a fixed value covers the read-ahead
  // path as well as the small one.
  const struct {
    std::string content;
    const char* hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(size_t(5) << 20, 'a'),
       "a29968fad2e782aa9f2040a35f05adb97ed8979eb1f572c8c8ea78637e275f3c"},
  };
  for (const auto& c : cases) {
    auto hashed = engine::hash_source_file(dir.write("k", c.content));
    ASSERT_TRUE(hashed) << hashed.error().chain();
    // On failure the size is printed, as the content itself can be 5 MiB long.
    EXPECT_EQ(util::hex(hashed->digest), c.hex) << c.content.size();
  }
}

// A missing file and a symbolic link are both refused under the same outer message, which names
// the path asked for. The link's target exists and is readable, so it is the link itself that is
// refused.
TEST(HashSource, Refusals) {
  send_test::TempDir dir;
  const std::string target = dir.write("target", "t");
  std::filesystem::create_symlink(target, dir.path() / "link");
  const std::string missing = dir.str("missing");
  auto gone = engine::hash_source_file(missing);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().chain(),
            "input file unavailable: " + missing + ": No such file or directory");
  auto link = engine::hash_source_file(dir.str("link"));
  ASSERT_FALSE(link);
  EXPECT_EQ(link.error().message(), "input file unavailable: " + dir.str("link"));
}

// What one run of a producer delivered. finished_ok stays false after an error, because drain()
// then leaves finish() out.
struct Received {
  std::vector<HashProducer::Digests> batches;
  std::optional<util::Error> error;
  bool finished_ok = false;
};

// Takes the producer by value so that it lives in the coroutine frame across each suspension. An
// empty message means the stream has ended; a message without a value carries the error.
asio::awaitable<Received> drain(HashProducer producer) {
  Received out;
  while (auto message = co_await producer.receive()) {
    if (!*message) {
      out.error = message->error();
      // Receiving goes on after an error, so a batch that wrongly followed it would show up in the
      // result.
      continue;
    }
    out.batches.push_back(std::move(**message));
  }
  if (!out.error) out.finished_ok = bool(co_await producer.finish());
  co_return out;
}

// Makes files f0, f1 and so on, each filled with one letter, so that a digest tells which file it
// belongs to. The letters repeat after 26 files.
std::vector<PreparedItem> files(const send_test::TempDir& dir, int count, size_t size) {
  std::vector<PreparedItem> items;
  for (int i = 0; i < count; ++i) {
    const std::string content(size, char('a' + i % 26));
    std::string path = dir.write("f" + std::to_string(i), content);
    items.push_back({"f" + std::to_string(i), path, ItemKind::File, size, {}});
  }
  return items;
}

TEST(HashProducer, BatchesInItemOrderSkippingFolders) {
  send_test::TempDir dir;
  std::vector<PreparedItem> items = files(dir, 10, 3);
  items.insert(items.begin(), {"D", std::nullopt, ItemKind::Directory, 0, {}});
  // Position 4 counts the folder just put in front, so the list is D, f0, f1, f2, D/sub, f3 to f9.
  // The files then sit at 1 to 3 and 5 to 11, and the digests must carry these list positions, not
  // a count of files.
  items.insert(items.begin() + 4, {"D/sub", std::nullopt, ItemKind::Directory, 0, {}});
  auto got = rt::block_on(drain(HashProducer::start(items)));
  ASSERT_FALSE(got.error) << got.error->chain();
  EXPECT_TRUE(got.finished_ok);
  ASSERT_EQ(got.batches.size(), 1u);
  std::vector<size_t> indexes;
  for (const auto& batch : got.batches) {
    for (const auto& [index, digest] : batch) {
      indexes.push_back(index);
      // File fN holds three copies of the letter 'a' + N.
      const int n = std::stoi(items[index].path.substr(1));
      EXPECT_EQ(digest, util::sha256(std::string(3, char('a' + n)))) << index;
    }
  }
  EXPECT_EQ(indexes, (std::vector<size_t>{1, 2, 3, 5, 6, 7, 8, 9, 10, 11}));
}

// Files whose bytes are kept for the send go 64 to a batch, other files 8, and a mix in between.
TEST(HashProducer, SmallFilesGoSixtyFourToABatchOthersEight) {
  struct Row {
    const char* name;
    std::vector<std::pair<int, size_t>> runs;  // (files, size of each), in item order
    std::vector<size_t> batches;
  };
  // The last row shows how the two limits mix: it fits a large file taking the room of eight small
  // ones. Seven large files use 56 of 64 places, eight small ones fill the rest, which makes 15,
  // and two small ones are left over.
  const std::vector<Row> rows = {
      {"small", {{70, 3}}, {64, 6}},
      {"just too large to keep", {{10, 65537}}, {8, 2}},
      {"largest kept", {{65, 65536}}, {64, 1}},
      {"seven large then small", {{7, 65537}, {10, 1}}, {15, 2}},
  };
  for (const auto& row : rows) {
    send_test::TempDir dir;
    std::vector<PreparedItem> items;
    // Runs on across the runs, so that a later run does not overwrite the files of an earlier one.
    int n = 0;
    for (const auto& [count, size] : row.runs) {
      for (int i = 0; i < count; ++i, ++n) {
        const std::string name = "f" + std::to_string(n);
        items.push_back({name, dir.write(name, std::string(size, 'x')), ItemKind::File, size, {}});
      }
    }
    auto got = rt::block_on(drain(HashProducer::start(items)));
    ASSERT_FALSE(got.error) << row.name << ": " << got.error->chain();
    std::vector<size_t> sizes;
    for (const auto& batch : got.batches) sizes.push_back(batch.size());
    EXPECT_EQ(sizes, row.batches) << row.name;
  }
}

TEST(HashProducer, SixtyFourMiBFillABatch) {
  send_test::TempDir dir;
  // Sparse: 64 MiB of zeros without writing them.
  const std::string big = dir.write("big", "");
  ASSERT_EQ(::truncate(big.c_str(), off_t(1) << 26), 0);
  std::vector<PreparedItem> items = files(dir, 2, 1);
  // The order becomes f0, big, f1. The large file fills the batch that f0 opened and still belongs
  // to it, so f1, at index 2, comes alone in the second batch.
  items.insert(items.begin() + 1, {"big", big, ItemKind::File, uint64_t(1) << 26, {}});
  auto got = rt::block_on(drain(HashProducer::start(items)));
  ASSERT_FALSE(got.error) << got.error->chain();
  ASSERT_EQ(got.batches.size(), 2u);
  EXPECT_EQ(got.batches[0].size(), 2u);
  EXPECT_EQ(got.batches[1].size(), 1u);
  EXPECT_EQ(got.batches[1][0].first, 2u);
}

TEST(HashProducer, ChangedFileEndsWithTheError) {
  // Planned bigger than what is on disk now, and smaller.
  for (uint64_t planned : {5, 3}) {
    send_test::TempDir dir;
    std::vector<PreparedItem> items = files(dir, 3, 4);
    // The file on disk has 4 bytes, so a plan of 5 meets the end too early and a plan of 3 leaves
    // a byte over.
    items[1].size = planned;
    auto got = rt::block_on(drain(HashProducer::start(items)));
    ASSERT_TRUE(got.error) << planned;
    EXPECT_EQ(got.error->chain(),
              "source file changed after its transfer plan was created: " + *items[1].source);
    // The unchanged f0 comes before the changed file, yet its digest is not delivered either: the
    // error arrives in place of the batch they would have shared.
    EXPECT_TRUE(got.batches.empty()) << planned;
  }
}

// What take_contents gives for each item, taken as a sender takes it: after the item's digest
// came, in item order, some items skipped.
asio::awaitable<std::vector<std::optional<std::string>>> take_each(HashProducer producer,
                                                                   std::vector<bool> skip) {
  // One slot per item, so skip must be as long as the item list. A slot stays empty when the item
  // was skipped or when the producer kept no bytes for it.
  std::vector<std::optional<std::string>> out(skip.size());
  while (auto message = co_await producer.receive()) {
    if (!*message) break;
    for (const auto& [index, digest] : **message) {
      if (skip[index]) continue;
      auto kept = producer.take_contents(index);
      if (kept) out[index] = std::string(kept->begin(), kept->end());
    }
  }
  // Awaited after an error too, so the producer is finished before it is destroyed with the
  // coroutine frame.
  co_await producer.finish();
  co_return out;
}

TEST(HashProducer, SmallFilesKeepTheBytesTheyWereHashedFrom) {
  send_test::TempDir dir;
  const std::string payload_path = dir.str("payload");
  memory_payload::own(payload_path, std::vector<uint8_t>(10, 'p'));
  struct Row {
    const char* name;
    size_t size;
    bool skipped;  // the sender took none for it (it was sent another way)
    bool kept;
  };
  const std::vector<Row> rows = {
      {"empty", 0, false, true},
      {"tiny", 3, false, true},
      {"largest kept", 65536, false, true},
      {"one byte more", 65537, false, false},
      {"skipped", 100, true, false},
      {"after the skipped one", 100, false, true},
  };
  std::vector<PreparedItem> items;
  std::vector<std::string> contents;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string content(rows[i].size, '\0');
    // The row number shifts the pattern, so the two rows of 100 bytes differ and bytes handed out
    // for the wrong item are noticed.
    for (size_t k = 0; k < content.size(); ++k) content[k] = char(k * 7 + i);
    items.push_back({rows[i].name,
                     dir.write("f" + std::to_string(i), content),
                     ItemKind::File,
                     rows[i].size,
                     {}});
    contents.push_back(std::move(content));
  }
  items.push_back({"payload", payload_path, ItemKind::File, 10, {}});
  std::vector<bool> skip;
  for (const auto& row : rows) skip.push_back(row.skipped);
  // The payload item was added after the rows and needs its own entry, since skip is indexed by
  // item.
  skip.push_back(false);
  auto got = rt::block_on(take_each(HashProducer::start(items), skip));
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].kept) {
      // Tests that there is a value, not that it has bytes: the empty file must give an empty
      // string, which is not the same as nothing kept.
      ASSERT_TRUE(got[i]) << rows[i].name;
      EXPECT_EQ(*got[i], contents[i]) << rows[i].name;
    } else {
      EXPECT_FALSE(got[i]) << rows[i].name;
    }
  }
  EXPECT_FALSE(got.back()) << "a registered payload is read from memory anyway";
}

// Large files are hashed side by side on the usable CPUs; their digests still come in item order,
// one per file, and of two files that cannot be hashed the first in item order is the one named,
// whichever of them failed first.
TEST(HashProducer, LargeFilesSideBySideGiveTheirDigestsInItemOrder) {
  // 8392705 bytes: beyond the 4 MiB threshold, and not a whole number of blocks.
  constexpr size_t kLarge = (size_t(8) << 20) + 4097;
  struct Case {
    const char* name;
    // L a large file, s a small one, M a large one missing, C a large one changed since its plan
    std::string layout;
    // Index of the item the error must name; empty when the whole list can be hashed.
    std::optional<size_t> failing;
    std::string error_prefix;
  };
  // In LLMLC the missing file at index 2 must win over the changed one at 4; in LCLM the changed
  // one at 1 must win over the missing one at 3. Having both orders shows that position decides,
  // not the kind of failure.
  const std::vector<Case> cases = {
      {"large files with a small one between them", "LLsLLL", std::nullopt, ""},
      {"a large file gone before a changed one", "LLMLC", 2, "input file unavailable: "},
      {"a large file grown since its plan before a gone one", "LCLM", 1,
       "source file changed after its transfer plan was created: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    send_test::TempDir dir;
    std::vector<PreparedItem> items;
    std::vector<std::string> contents;
    for (size_t i = 0; i < c.layout.size(); ++i) {
      const char kind = c.layout[i];
      std::string content(kind == 's' ? 100 : kLarge, char('a' + i));
      // A single different byte halfway, so the digest also depends on a block away from both
      // ends.
      content[content.size() / 2] = char('A' + i);
      const std::string name = "f" + std::to_string(i);
      std::string path = dir.write(name, content);
      if (kind == 'M') std::filesystem::remove(path);
      // Four bytes are added on disk, while the planned size below is still that of the shorter
      // content.
      if (kind == 'C') dir.write(name, content + "more");
      items.push_back({name, path, ItemKind::File, content.size(), {}});
      contents.push_back(std::move(content));
    }
    auto got = rt::block_on(drain(HashProducer::start(items)));
    if (c.failing) {
      ASSERT_TRUE(got.error);
      EXPECT_TRUE(got.error->chain().starts_with(c.error_prefix + *items[*c.failing].source))
          << got.error->chain();
      continue;
    }
    ASSERT_FALSE(got.error) << got.error->chain();
    EXPECT_TRUE(got.finished_ok);
    std::vector<size_t> indexes;
    for (const auto& batch : got.batches) {
      for (const auto& [index, digest] : batch) {
        indexes.push_back(index);
        EXPECT_EQ(digest, util::sha256(contents[index])) << index;
      }
    }
    // The layouts hold no folders, so the indexes must run from 0 without a gap.
    std::vector<size_t> expected(items.size());
    std::iota(expected.begin(), expected.end(), size_t(0));
    EXPECT_EQ(indexes, expected);
  }
}

// With nothing to hash the stream ends without a batch, and finish() still reports success.
TEST(HashProducer, OnlyFoldersEndAtOnce) {
  std::vector<PreparedItem> items = {{"A", std::nullopt, ItemKind::Directory, 0, {}}};
  auto got = rt::block_on(drain(HashProducer::start(items)));
  EXPECT_FALSE(got.error);
  EXPECT_TRUE(got.batches.empty());
  EXPECT_TRUE(got.finished_ok);
}

}  // namespace
