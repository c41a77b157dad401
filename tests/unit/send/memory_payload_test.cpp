/*
 * Checks the table of in-memory payloads, keyed by path, and PayloadReader, which reads and seeks
 * over such a payload or over a file. Entries are either owned by the table or follow bytes the
 * caller keeps alive, and a later registration under the same path replaces an earlier one. The
 * reader tests are coroutines run by rt::block_on; they drive one reader through a series of
 * steps, so each step starts at the position the one before it left.
 */
#include "core/memory_payload.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "test_support.h"
#include "util/runtime.h"

namespace {

using memory_payload::PayloadReader;
using memory_payload::SeekFrom;

TEST(MemoryPayload, UnknownPathYieldsNothing) {
  EXPECT_EQ(memory_payload::get("/virtual/never-registered"), nullptr);
}

TEST(MemoryPayload, OwnedEntriesAreSharedNotCopiedAndReplaced) {
  memory_payload::own("/virtual/mp/a", {1, 2, 3});
  auto first = memory_payload::get("/virtual/mp/a");
  ASSERT_NE(first, nullptr);
  // Compares pointers, not contents: both calls must return the same shared vector.
  EXPECT_EQ(first, memory_payload::get("/virtual/mp/a"));
  // Redundant separators name the same entry.
  EXPECT_EQ(first, memory_payload::get("/virtual//mp///a"));
  memory_payload::own("/virtual/mp/a", {9});
  EXPECT_EQ(*memory_payload::get("/virtual/mp/a"), std::vector<uint8_t>{9});
  // Replacing the entry leaves the old vector untouched for whoever still holds it, so a read
  // already under way keeps its bytes.
  EXPECT_EQ(*first, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(MemoryPayload, WeakEntriesFollowTheCallersBytes) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{7, 7});
  memory_payload::remember("/virtual/mp/weak", bytes);
  EXPECT_EQ(memory_payload::get("/virtual/mp/weak"), bytes);
  // Drops the last strong reference, after which the entry can no longer give the bytes out.
  bytes.reset();
  EXPECT_EQ(memory_payload::get("/virtual/mp/weak"), nullptr);
  // A weak entry replaces an owned one under the same path, and the reverse.
  memory_payload::own("/virtual/mp/switch", {1});
  // Has to stay alive for the lookup below, since remember() does not keep the bytes itself.
  auto kept = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{2});
  memory_payload::remember("/virtual/mp/switch", kept);
  EXPECT_EQ(memory_payload::get("/virtual/mp/switch"), kept);
  memory_payload::own("/virtual/mp/switch", {3});
  EXPECT_EQ(*memory_payload::get("/virtual/mp/switch"), std::vector<uint8_t>{3});
}

TEST(MemoryPayload, ReadText) {
  send_test::TempDir dir;
  const std::string file = dir.write("t.txt", "from disk");
  const std::string bad_file = dir.write("bad.txt", "\xff\xfe");
  memory_payload::own("/virtual/mp/text", {'h', 'i'});
  // 0xC3 opens a two-byte UTF-8 sequence and nothing follows it, so the text is cut short rather
  // than made of bytes that UTF-8 has no use for, as in the file.
  memory_payload::own("/virtual/mp/bad", {0xC3});
  struct Case {
    std::string path;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"/virtual/mp/text", "hi"},         {file, "from disk"},
      {"/virtual/mp/bad", std::nullopt},  {bad_file, std::nullopt},
      {dir.str("missing"), std::nullopt},
  };
  for (const auto& c : cases) {
    auto text = memory_payload::read_text(c.path);
    ASSERT_EQ(bool(text), bool(c.text)) << c.path;
    if (c.text) {
      EXPECT_EQ(*text, *c.text);
    }
  }
  EXPECT_EQ(memory_payload::read_text("/virtual/mp/bad").error().message(),
            "stream did not contain valid UTF-8");
}

// Reads pieces until one comes back empty. A read error ends the loop in the same way and shows as
// missing text when the caller compares.
asio::awaitable<std::string> read_all(PayloadReader& reader, size_t piece) {
  std::string out;
  std::vector<uint8_t> buf(piece);
  for (;;) {
    auto n = co_await reader.read(buf);
    if (!n || *n == 0) break;
    out.append(reinterpret_cast<const char*>(buf.data()), *n);
  }
  co_return out;
}

// Each step is a seek (or none) followed by a read of everything from there.
struct SeekStep {
  SeekFrom whence;
  int64_t offset;
  std::optional<uint64_t> position;  // empty: the seek fails
  const char* rest;                  // what a read from there yields; null: no read
};

asio::awaitable<void> run_seek_steps(PayloadReader& reader, std::vector<SeekStep> steps) {
  for (const auto& step : steps) {
    auto position = co_await reader.seek(step.whence, step.offset);
    const bool ok = bool(position);
    // EXPECT is used because a failing ASSERT leaves with a plain return, which a coroutine may
    // not contain.
    EXPECT_EQ(ok, step.position.has_value()) << step.offset;
    if (ok && step.position) {
      EXPECT_EQ(*position, *step.position) << step.offset;
    }
    if (!ok) {
      EXPECT_EQ(position.error().message(), "invalid seek to a negative or overflowing position");
    }
    if (step.rest) {
      // Pieces of two bytes make a longer text take several reads, so the position must also move
      // on correctly between them.
      std::string rest = co_await read_all(reader, 2);
      EXPECT_EQ(rest, step.rest) << step.offset;
    }
  }
}

// The order matters, as the steps share one reader. After End +10 the position is 5 + 10 = 15;
// Current -20 would give -5 and fails, and Current 0 then still finds 15, so a failed seek moves
// nothing. Later INT64_MAX is added to itself, giving UINT64_MAX - 1, and two more would pass the
// top of the range.
std::vector<SeekStep> payload_steps() {
  return {
      {SeekFrom::Current, 0, 0, "hello"},
      {SeekFrom::Start, 1, 1, "ello"},
      {SeekFrom::End, -2, 3, "lo"},
      // Past the end is allowed and reads nothing.
      {SeekFrom::End, 10, 15, ""},
      {SeekFrom::Current, -20, std::nullopt, nullptr},
      {SeekFrom::Current, 0, 15, nullptr},
      // Positions are unsigned 64-bit: the top of that range is reachable, beyond it is not.
      {SeekFrom::Start, INT64_MAX, uint64_t(INT64_MAX), nullptr},
      {SeekFrom::Current, INT64_MAX, UINT64_MAX - 1, nullptr},
      {SeekFrom::Current, 2, std::nullopt, nullptr},
      {SeekFrom::Start, -1, std::nullopt, nullptr},
      {SeekFrom::Start, 2, 2, "llo"},
  };
}

asio::awaitable<void> seek_and_read_payload(memory_payload::Payload bytes) {
  PayloadReader reader = PayloadReader::over_payload(bytes);
  co_await run_seek_steps(reader, payload_steps());
}

TEST(PayloadReader, PayloadSeeksAndReads) {
  rt::block_on(seek_and_read_payload(
      std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'})));
}

asio::awaitable<void> seek_and_read_file(std::string path) {
  auto reader = PayloadReader::open_file(path);
  EXPECT_TRUE(reader);
  if (!reader) co_return;
  // The file has ten bytes, so one before the end is position 9.
  std::vector<SeekStep> steps = {{SeekFrom::Start, 5, 5, "56789"}, {SeekFrom::End, -1, 9, "9"}};
  co_await run_seek_steps(*reader, std::move(steps));
}

TEST(PayloadReader, FileReadsAndSeeks) {
  send_test::TempDir dir;
  const std::string path = dir.write("f", "0123456789");
  std::filesystem::create_symlink(path, dir.path() / "link");
  rt::block_on(seek_and_read_file(path));
  // A link is refused although it leads to a file that opens.
  EXPECT_FALSE(PayloadReader::open_file(dir.str("link")));
}

// Cached bytes are read in place, the rest on the blocking pool; the two share the file position.
asio::awaitable<std::string> read_with_eviction(std::string path, size_t evict_after) {
  auto reader = PayloadReader::open_file(path);
  EXPECT_TRUE(reader);
  if (!reader) co_return "";
  std::string out;
  std::vector<uint8_t> buf(262144);
  for (;;) {
    // A range instead of an exact size, because a read may return less than the buffer and step
    // over the exact value. With 1 MiB and full reads, the pages are dropped once, after the
    // fourth read.
    if (out.size() >= evict_after && out.size() < evict_after + buf.size()) {
      // Drops the file's clean pages, so the next reads cannot be served from the cache.
      int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      EXPECT_GE(fd, 0);
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
    auto n = co_await reader->read(buf);
    EXPECT_TRUE(n);
    if (!n || *n == 0) break;
    out.append(reinterpret_cast<const char*>(buf.data()), *n);
  }
  co_return out;
}

TEST(PayloadReader, CachedAndUncachedReadsContinueEachOther) {
  send_test::TempDir dir;
  // Twelve full buffers of 256 KiB and five bytes more, so the last read is a short one.
  std::string data((size_t(3) << 20) + 5, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char((i * 37) ^ (i >> 11));
  const std::string path = dir.write("f", data);
  {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::fsync(fd);  // clean pages can be dropped, dirty ones cannot
    ::close(fd);
  }
  // Dropped before the first read, in the middle, and just before the read that finds the end.
  for (size_t evict_after : {size_t(0), size_t(1) << 20, data.size()}) {
    EXPECT_EQ(rt::block_on(read_with_eviction(path, evict_after)), data) << evict_after;
  }
}

// A file system held in memory reads without the blocking pool: every byte, in order, bytes
// appended after the first reads included, and the end only at the real end.
asio::awaitable<std::string> read_growing(std::string path, std::string more) {
  auto reader = PayloadReader::open_file(path);
  EXPECT_TRUE(reader);
  if (!reader) co_return "";
  std::string out;
  std::vector<uint8_t> buf(100000);
  bool grown = false;
  for (;;) {
    auto n = co_await reader->read(buf);
    EXPECT_TRUE(n);
    if (!n) break;
    // The first empty read makes the file grow, and reading goes on from the same position; the
    // second is taken as the end.
    if (*n == 0) {
      if (grown) break;
      // The temporary stream closes at the end of this statement, so the added bytes are in the
      // file before the next read.
      std::ofstream(path, std::ios::binary | std::ios::app) << more;
      grown = true;
      continue;
    }
    out.append(reinterpret_cast<const char*>(buf.data()), *n);
  }
  co_return out;
}

TEST(PayloadReader, InMemoryFileSystemReadsEveryByteToTheRealEnd) {
  std::string folder_template = "/dev/shm/payload-reader-XXXXXX";
  // mkdtemp writes the chosen name into the string, so the template has to be a changeable buffer.
  // It is tried after the folder is known to exist.
  if (!std::filesystem::is_directory("/dev/shm") || !::mkdtemp(folder_template.data())) {
    GTEST_SKIP() << "no /dev/shm";
  }
  const std::filesystem::path folder = folder_template;
  std::string data((size_t(1) << 20) + 7, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char((i * 53) ^ (i >> 9));
  const std::string more = "appended after the end was read";
  const std::string path = (folder / "f").string();
  std::ofstream(path, std::ios::binary) << data;
  const std::string got = rt::block_on(read_growing(path, more));
  std::filesystem::remove_all(folder);
  EXPECT_EQ(got.size(), data.size() + more.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of data; the size
  // check before it tells whether bytes are lost or added.
  EXPECT_TRUE(got == data + more);
}

}  // namespace
