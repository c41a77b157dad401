// The receiver's reading of header and manifest, fed with bytes the sender's own encoder writes.
#include <gtest/gtest.h>

#include <string>

#include "engine/receive/batch.h"
#include "engine/stream/stream_format.h"
#include "unit/send/test_support.h"
#include "util/runtime.h"

namespace {

using engine::ItemKind;
using engine::PreparedItem;
using send_test::BytesRecvHalf;

// Takes the field as it goes on the wire, with any capability marks still at its end.
util::Bytes name_field(std::string name) {
  return util::Bytes(name.begin(), name.end());
}

// Header and manifest after the magic and version byte, as read_batch_manifest sees them.
util::Bytes manifest_bytes(uint8_t version, const util::Bytes& name,
                           const std::vector<PreparedItem>& items) {
  // The header starts with five bytes, magic and version, that read_batch_manifest expects to be
  // consumed already; the return below cuts them off.
  util::Bytes all = engine::encode_header(version, name, uint32_t(items.size()));
  for (const auto& item : items) {
    util::Bytes entry;
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to return
    // one.
    EXPECT_TRUE(engine::append_manifest_entry(entry, item, version));
    all.insert(all.end(), entry.begin(), entry.end());
  }
  return util::Bytes(all.begin() + 5, all.end());
}

util::Result<engine::ReceivedBatch> read(uint8_t version, util::Bytes bytes) {
  // Version and bytes are parameters of the lambda and not captures, so they live in the coroutine
  // frame together with the half that is being read.
  return rt::block_on(
      [](uint8_t v, util::Bytes b) -> asio::awaitable<util::Result<engine::ReceivedBatch>> {
        BytesRecvHalf in(std::move(b));
        co_return co_await engine::read_batch_manifest(in, v);
      }(version, std::move(bytes)));
}

// A fill that differs between items lets a test notice a digest stored with the wrong item.
PreparedItem item(ItemKind kind, std::string path, uint64_t size, uint8_t fill = 0) {
  PreparedItem p;
  p.kind = kind;
  p.path = std::move(path);
  p.size = size;
  p.sha256.fill(fill);
  return p;
}

// Gives the whole chain, context included, so comparing with it pins the full text. A success
// becomes a marker that no expected error equals.
std::string error_of(const util::Result<engine::ReceivedBatch>& r) {
  return r ? std::string("(success)") : r.error().chain();
}

TEST(ReceiveBatch, VersionsOutsideOneToThreeAreRefused) {
  // 0 and 4 are the nearest values outside the range, and 255 is the largest a version byte can
  // hold.
  for (uint8_t v : {0, 4, 255}) {
    auto r = engine::check_batch_version(v);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unsupported transfer batch version " + std::to_string(v));
  }
  for (uint8_t v : {1, 2, 3}) EXPECT_TRUE(engine::check_batch_version(v));
}

TEST(ReceiveBatch, SenderNameFieldGivesCapabilitiesAndDisplayName) {
  struct Case {
    std::string field;
    std::string display;
    bool resume;
    bool feedback;
  };
  // \x1F grants resume and feedback, \x1E feedback alone. The display name loses the marks and
  // other control characters, is trimmed of white space including the three-byte U+3000, and is
  // cut to 64 characters. The literal after \x01 is split because a hex escape takes in every hex
  // digit that follows, and the c of char is one.
  const std::vector<Case> cases = {
      {"Laptop-7\x1F", "Laptop-7", true, true},
      {"\x1F", "", true, true},
      {"Desk\x1E", "Desk", false, true},
      {"Both\x1E\x1F", "Both", true, true},
      {"Plain", "Plain", false, false},
      {"", "", false, false},
      {"  \xE3\x80\x80Spaced\t \x1F", "Spaced", true, true},
      {"Ctl\x01"
       "char\x7F"
       "s\x1F",
       "Ctlchars", true, true},
      {std::string(70, 'a') + "\x1F", std::string(64, 'a'), true, true},
  };
  for (const auto& c : cases) {
    auto r = engine::parse_sender_name_field(c.field);
    ASSERT_TRUE(r) << c.field;
    EXPECT_EQ(r->display_name, c.display) << c.field;
    EXPECT_EQ(r->resume_capable, c.resume) << c.field;
    EXPECT_EQ(r->feedback_capable, c.feedback) << c.field;
  }
  // The byte 0xFF occurs nowhere in UTF-8. Unlike the odd characters above, it makes the whole
  // field fail instead of being dropped.
  auto bad = engine::parse_sender_name_field("ab\xFF\x1F");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().frames().front().message, "sender device name is not UTF-8");
}

TEST(ReceiveBatch, NameLengthBound) {
  // 1023 letters and the mark make 1024 bytes, which pass, and 1025 fail: the mark counts towards
  // the length. The cut to 64 for display is separate and is no error.
  auto ok = read(2, manifest_bytes(2, name_field(std::string(1023, 'n') + "\x1F"),
                                   {item(ItemKind::Text, "t.txt", 5)}));
  ASSERT_TRUE(ok) << error_of(ok);
  EXPECT_EQ(ok->sender_display_name, std::string(64, 'n'));
  auto long_name = read(
      2, manifest_bytes(2, name_field(std::string(1025, 'n')), {item(ItemKind::Text, "t.txt", 5)}));
  EXPECT_EQ(error_of(long_name), "sender device name is too long (1025 bytes)");
}

TEST(ReceiveBatch, VersionOneReadsNoNameAndCarriesHashes) {
  // Written by hand, so the layout is checked apart from the encoder: count 1, kind 1, path length
  // 5, the path, then size 3 in eight bytes, all big-endian. The 32 digest bytes follow, and no
  // name field comes before the count.
  util::Bytes bytes = {0, 0, 0, 1, 1, 0, 0, 0, 5, 'a', '.', 't', 'x', 't', 0, 0, 0, 0, 0, 0, 0, 3};
  bytes.insert(bytes.end(), 32, 0xAB);
  auto r = read(1, bytes);
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(r->sender_display_name, "");
  EXPECT_FALSE(r->feedback_capable);
  ASSERT_EQ(r->paths, std::vector<std::string>{"a.txt"});
  ASSERT_TRUE(r->hashes[0]);
  // The last byte of the digest shows that all 32 were read.
  EXPECT_EQ((*r->hashes[0])[31], 0xAB);
}

TEST(ReceiveBatch, ManifestTable) {
  const auto name = name_field("S\x1F");
  struct Case {
    const char* what;
    uint8_t version;
    std::vector<PreparedItem> items;
    std::string error;  // empty: accepted
  };
  // The encoder writes the refused paths without complaint, so the errors come from the reader.
  // Two entries x/y clash although their sizes differ, while A and a count as two paths. In the
  // last row the bytes b, a, d take indexes 0 to 2, and 0xC3 at index 3 lacks its continuation
  // byte.
  const std::vector<Case> cases = {
      {"one of each kind",
       2,
       {item(ItemKind::Directory, "d", 0), item(ItemKind::File, "d/f", 7, 1),
        item(ItemKind::Text, "t", 5, 2), item(ItemKind::Image, "i.png", 9, 3)},
       ""},
      {"version 3 carries no digests",
       3,
       {item(ItemKind::Directory, "d", 0), item(ItemKind::File, "d/f", 7)},
       ""},
      {"case differs only", 2, {item(ItemKind::File, "A", 1), item(ItemKind::File, "a", 1)}, ""},
      {"path of 4096 bytes", 2, {item(ItemKind::File, std::string(4096, 'p'), 1)}, ""},
      {"duplicate",
       2,
       {item(ItemKind::File, "x/y", 1), item(ItemKind::File, "x/y", 2)},
       "duplicate transfer path: x/y"},
      {"directory with data",
       2,
       {item(ItemKind::Directory, "d", 1)},
       "directory entry must have size 0"},
      {"absolute",
       2,
       {item(ItemKind::File, "/etc/passwd", 1)},
       "absolute paths are not allowed in transfers"},
      {"drive letter",
       2,
       {item(ItemKind::File, "C:/x", 1)},
       "absolute paths are not allowed in transfers"},
      {"parent component",
       2,
       {item(ItemKind::File, "a/../b", 1)},
       "unsafe relative path in transfer"},
      {"not UTF-8",
       2,
       {item(ItemKind::File, "bad\xC3(", 1)},
       "transfer path is not UTF-8: invalid utf-8 sequence from index 3"},
  };
  for (const auto& c : cases) {
    auto r = read(c.version, manifest_bytes(c.version, name, c.items));
    if (c.error.empty()) {
      ASSERT_TRUE(r) << c.what << ": " << error_of(r);
      ASSERT_EQ(r->paths.size(), c.items.size()) << c.what;
      for (size_t i = 0; i < c.items.size(); ++i) {
        EXPECT_EQ(r->paths[i], c.items[i].path) << c.what;
        EXPECT_EQ(r->kinds[i], c.items[i].kind) << c.what;
        EXPECT_EQ(r->sizes[i], c.items[i].size) << c.what;
        // Directories carry no digest in any version, and in version 3 nothing does. The expected
        // state is worked out here so that a digest too many fails as well as a missing one.
        const bool hashed = c.version != 3 && c.items[i].kind != ItemKind::Directory;
        ASSERT_EQ(r->hashes[i].has_value(), hashed) << c.what;
        if (hashed) {
          EXPECT_EQ(*r->hashes[i], c.items[i].sha256) << c.what;
        }
      }
    } else {
      EXPECT_EQ(error_of(r), c.error) << c.what;
    }
  }
}

// A large manifest is taken in a few reads, and not one byte of what follows it on the stream.
TEST(ReceiveBatch, ManifestIsReadInFewPiecesAndNothingPastItsEnd) {
  const auto name = name_field("Sender\x1F");
  const util::Bytes after = {'N', 'E', 'X', 'T'};
  struct Case {
    uint8_t version;
    size_t items;
  };
  // The large counts exercise reading in pieces for each version; the single item checks that a
  // tiny manifest is not read past its end either.
  for (const Case& c : {Case{3, 10'000}, Case{2, 3'000}, Case{1, 3'000}, Case{3, 1}}) {
    SCOPED_TRACE("version " + std::to_string(c.version) + ", " + std::to_string(c.items));
    std::vector<PreparedItem> items;
    for (size_t i = 0; i < c.items; ++i) {
      const std::string folder = "folder" + std::to_string(i / 100);
      // A folder entry goes before each hundred files, so 10,000 files make 10,100 entries. The
      // number at the end of each file name keeps the paths unique, and the varying run of n makes
      // the entries differ in length.
      if (i % 100 == 0) items.push_back(item(ItemKind::Directory, folder, 0));
      items.push_back(item(i % 7 == 0 ? ItemKind::Text : ItemKind::File,
                           folder + "/" + std::string(1 + i % 40, 'n') + std::to_string(i),
                           i % 5000, uint8_t(i)));
    }
    util::Bytes bytes = manifest_bytes(c.version, c.version == 1 ? util::Bytes{} : name, items);
    // Version 1 has no name field at all.
    if (c.version == 1) bytes.erase(bytes.begin(), bytes.begin() + 4);
    // Taken before the trailing bytes are added, so that the position can be compared with the
    // manifest's true end.
    const size_t manifest_size = bytes.size();
    bytes.insert(bytes.end(), after.begin(), after.end());

    // The half stays outside the coroutine and is passed by reference, because its position and
    // number of reads are looked at afterwards.
    BytesRecvHalf in(std::move(bytes));
    auto r = rt::block_on(
        [](BytesRecvHalf& half, uint8_t v) -> asio::awaitable<util::Result<engine::ReceivedBatch>> {
          co_return co_await engine::read_batch_manifest(half, v);
        }(in, c.version));
    ASSERT_TRUE(r) << error_of(r);
    ASSERT_EQ(r->paths.size(), items.size());
    EXPECT_EQ(r->paths.back(), items.back().path);
    EXPECT_EQ(in.position(), manifest_size);
    // Pieces of what the manifest certainly still holds: dozens of reads for thousands of
    // entries, where reading field by field took four or five per entry.
    EXPECT_LE(in.reads(), 60u) << manifest_size << " bytes";
  }
}

TEST(ReceiveBatch, CountsAndLengthsAreBoundedBeforeReading) {
  const auto name = name_field("S\x1F");
  // A header that promises count items with no entry after it. Tests append just the bytes they
  // want read.
  auto header_only = [&](uint32_t count) {
    util::Bytes b = engine::encode_header(2, name, count);
    return util::Bytes(b.begin() + 5, b.end());
  };
  EXPECT_EQ(error_of(read(2, header_only(0))), "invalid transfer item count 0");
  EXPECT_EQ(error_of(read(2, header_only(100001))),
            "invalid transfer item count 100001: a transfer holds at most 100000 items, folders "
            "and the files in them included; send them in several transfers, or pack them into an "
            "archive and send that");
  // A path length out of range fails before any path byte is read: none follow here.
  for (uint32_t len : {0u, 4097u, 0xFFFFFFFFu}) {
    // One item of kind 1, then four bytes of room that put_u32 fills with the length. 4097 is one
    // more than the longest path accepted in the table above.
    util::Bytes b = header_only(1);
    b.push_back(1);
    b.resize(b.size() + 4);
    engine::put_u32(b.data() + b.size() - 4, len);
    EXPECT_EQ(error_of(read(2, b)), "invalid transfer path length " + std::to_string(len));
  }
  util::Bytes unknown = header_only(1);
  unknown.push_back(9);
  EXPECT_EQ(error_of(read(2, unknown)), "unknown transfer item kind 9");
  // Two items are promised and none follow. Position 0 from rfind means the chain starts with this
  // text; what comes after it is left open.
  EXPECT_EQ(error_of(read(2, header_only(2))).rfind("read item kind", 0), 0u);
}

TEST(ReceiveBatch, TotalsCountFilesAndSaturate) {
  // The sizes add up to 4 more than 2^64, so a plain sum would wrap round to 4; the total has to
  // stay at the maximum instead. The text entry adds its bytes but is not counted as a file, which
  // leaves a and c/d.
  auto r = read(
      3, manifest_bytes(3, name_field("S\x1F"),
                        {item(ItemKind::File, "a", UINT64_MAX - 1), item(ItemKind::Text, "b", 5),
                         item(ItemKind::Directory, "c", 0), item(ItemKind::File, "c/d", 1)}));
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(r->total_bytes, UINT64_MAX);
  EXPECT_EQ(r->file_count, 2u);
}

}  // namespace
