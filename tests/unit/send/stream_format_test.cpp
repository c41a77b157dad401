/*
 * Pins the wire format of a transfer to bytes written out by hand: header and manifest from the
 * sender, approval words and feedback messages from the receiver. Integers are big-endian and tags
 * are four ASCII bytes. Encoders are compared as hex, while the readers run on in-memory streams
 * whose position shows how much they consumed. Where a test builds its expected bytes with the
 * encoders, it relies on the table tests that check those against literals.
 */
#include "engine/stream/stream_format.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "util/runtime.h"

namespace {

using engine::ItemKind;
using engine::PreparedItem;
using engine::ReceiverFeedback;
using engine::ReplyWord;
using send_test::bytes_of;

// Gives consecutive bytes, here 0xA0 to 0xBF for a SHA-256, so that a shifted, reversed or cut
// digest would show in the comparison.
util::Sha256 digest_of_index(uint8_t first) {
  util::Sha256 d{};
  for (size_t i = 0; i < d.size(); ++i) d[i] = uint8_t(first + i);
  return d;
}

std::string hex_of(const util::Bytes& b) {
  return util::hex(b);
}

TEST(TransferHeader, MatchesHandWrittenBytes) {
  struct Case {
    const char* what;
    uint8_t version;
    util::Bytes name_field;
    uint32_t count;
    std::string expected_hex;
  };
  // The length counts the mark byte after the name: "Mac" is 3 bytes plus 1F, so 4. It counts
  // bytes and not characters, so the single three-byte character also gives 4. The item count
  // follows in four bytes, 100000 being 000186a0.
  const Case cases[] = {
      {"version 2, resume mark", 2, engine::sender_name_field("Mac"), 3,
       // KAVR 02 | len 4 | "Mac" 1F | count 3
       "4b415652"
       "02"
       "00000004"
       "4d6163"
       "1f"
       "00000003"},
      {"version 3, resume mark", 3, engine::sender_name_field("Mac"), 1,
       "4b415652"
       "03"
       "00000004"
       "4d6163"
       "1f"
       "00000001"},
      {"feedback-only mark as another sender writes it",
       2,
       {'A', 0x1E},
       100000,
       "4b415652"
       "02"
       "00000002"
       "41"
       "1e"
       "000186a0"},
      {"multi-byte name", 3, engine::sender_name_field("\xe7\x94\xb5"), 258,
       "4b415652"
       "03"
       "00000004"
       "e794b5"
       "1f"
       "00000102"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex_of(engine::encode_header(c.version, c.name_field, c.count)), c.expected_hex)
        << c.what;
  }
}

// Streamed hashes need version 3, because its manifest entries leave the digest out.
TEST(TransferHeader, VersionFollowsStreamedHashes) {
  EXPECT_EQ(engine::transfer_version(false), 2);
  EXPECT_EQ(engine::transfer_version(true), 3);
}

TEST(ManifestEntry, MatchesHandWrittenBytes) {
  const util::Sha256 hash = digest_of_index(0xA0);
  const std::string hash_hex = util::hex(hash);
  struct Case {
    const char* what;
    PreparedItem item;
    uint8_t version;
    std::string expected_hex;
  };
  // An entry is a kind byte, a four-byte path length, the path and an eight-byte size. A digest
  // follows only in version 2 and never for a directory. The version 3 file is given a digest on
  // purpose, to show that it is not written, and its size needs more than 32 bits.
  const Case cases[] = {
      {"directory in version 3: size 0, no hash",
       {"Docs", std::nullopt, ItemKind::Directory, 0, {}},
       3,
       "02"
       "00000004"
       "446f6373"
       "0000000000000000"},
      {"directory in version 2: still no hash",
       {"Docs", std::nullopt, ItemKind::Directory, 0, {}},
       2,
       "02"
       "00000004"
       "446f6373"
       "0000000000000000"},
      {"text of 5 bytes in version 2 carries its hash",
       {"t.txt", "/v/t.txt", ItemKind::Text, 5, hash},
       2,
       "03"
       "00000005"
       "742e747874"
       "0000000000000005" +
           hash_hex},
      {"file in version 3 carries no hash",
       {"Docs/a", "/x/a", ItemKind::File, 0x0102030405, hash},
       3,
       "01"
       "00000006"
       "446f63732f61"
       "0000000102030405"},
      {"image in version 2",
       {"i.png", "/v/i.png", ItemKind::Image, 1, hash},
       2,
       "04"
       "00000005"
       "692e706e67"
       "0000000000000001" +
           hash_hex},
  };
  for (const auto& c : cases) {
    util::Bytes out;
    ASSERT_TRUE(engine::append_manifest_entry(out, c.item, c.version)) << c.what;
    EXPECT_EQ(hex_of(out), c.expected_hex) << c.what;
  }
}

TEST(ManifestEntry, PathLengthBounds) {
  struct Case {
    size_t length;
    bool ok;
  };
  // Both ends of the range 1 to 4096 are tried with their neighbours. An empty path is refused
  // with the same message as one that is too long.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{4096, true}, Case{4097, false}}) {
    PreparedItem item{std::string(c.length, 'p'), "/src", ItemKind::File, 0, {}};
    util::Bytes out;
    auto result = engine::append_manifest_entry(out, item, 3);
    EXPECT_EQ(bool(result), c.ok) << c.length;
    if (!c.ok) {
      EXPECT_EQ(result.error().message(), "transfer path is too long: " + item.path);
      // A refused entry must leave the buffer untouched, since the same buffer also collects the
      // entries before it.
      EXPECT_TRUE(out.empty());
    } else {
      // Kind, length field, path and size, with no digest in version 3: a path of 1 byte makes 14
      // bytes and one of 4096 makes 4109.
      EXPECT_EQ(out.size(), 1 + 4 + c.length + 8);
    }
  }
}

TEST(ManifestWriter, WritesHeaderAndEarlierEntriesBeforeFailing) {
  std::vector<PreparedItem> items = {
      {"a", "/a", ItemKind::File, 1, {}},
      {std::string(4097, 'x'), "/b", ItemKind::File, 1, {}},
      {"c", "/c", ItemKind::File, 1, {}},
  };
  send_test::VectorSendHalf out;
  auto name = engine::sender_name_field("N");
  auto result = rt::block_on(engine::write_header_and_manifest(out, 3, name, items));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "transfer path is too long: " + items[1].path);
  // The header announces all 3 items although only the first entry follows it. What was collected
  // before the bad path is still sent, and "c" after it is not.
  util::Bytes expected = engine::encode_header(3, name, 3);
  ASSERT_TRUE(engine::append_manifest_entry(expected, items[0], 3));
  EXPECT_EQ(out.data, expected);
}

TEST(ManifestWriter, LargeManifestGoesOutInPieces) {
  std::vector<PreparedItem> items;
  for (int i = 0; i < 20000; ++i) {
    items.push_back({"folder/file-" + std::to_string(i), "/s", ItemKind::File, uint64_t(i), {}});
  }
  send_test::VectorSendHalf out;
  auto name = engine::sender_name_field("N");
  ASSERT_TRUE(rt::block_on(engine::write_header_and_manifest(out, 2, name, items)));
  util::Bytes expected = engine::encode_header(2, name, uint32_t(items.size()));
  for (const auto& item : items) ASSERT_TRUE(engine::append_manifest_entry(expected, item, 2));
  EXPECT_EQ(out.data, expected);
  // The entries are gathered into larger pieces: more than one write, so the manifest is not held
  // back as a single block, but far fewer than one per item.
  EXPECT_GT(out.writes.size(), 1u);
  EXPECT_LT(out.writes.size(), 20u);
}

TEST(ReplyWords, EveryWordHasItsBytes) {
  const std::pair<ReplyWord, const char*> words[] = {
      {ReplyWord::Pend, "PEND"}, {ReplyWord::Decl, "DECL"}, {ReplyWord::Acpt, "ACPT"},
      {ReplyWord::Cap3, "CAP3"}, {ReplyWord::Cap4, "CAP4"}, {ReplyWord::Rsm3, "RSM3"},
      {ReplyWord::Prg3, "PRG3"}, {ReplyWord::Okay, "OKAY"}, {ReplyWord::Fail, "FAIL"},
  };
  for (const auto& [word, text] : words) {
    EXPECT_EQ(engine::encode_reply_word(word), bytes_of(text)) << text;
    engine::Word w{};
    // Copies the four letters without the terminating zero, as a word has no room for it.
    std::copy_n(text, 4, w.begin());
    EXPECT_EQ(engine::reply_word_from(w), word) << text;
  }
  // Lookup is case-sensitive, and an unknown word gives an empty result instead of an error.
  EXPECT_EQ(engine::reply_word_from({'o', 'k', 'a', 'y'}), std::nullopt);
}

// Both messages are 16 bytes: the tag, a four-byte item index and an eight-byte count. The highest
// index shows that no value of that field is reserved by the encoder.
TEST(ReplyWords, ResumeAndProgressCarryIndexAndCount) {
  EXPECT_EQ(hex_of(engine::encode_resume(7, 0x0A0B0C0D0E0F1011)),
            "52534d33"
            "00000007"
            "0a0b0c0d0e0f1011");
  EXPECT_EQ(hex_of(engine::encode_progress(0xFFFFFFFF, 5)),
            "50524733"
            "ffffffff"
            "0000000000000005");
}

TEST(ApprovalWord, AcceptsOnlyTheApprovalWords) {
  struct Case {
    engine::Word word;
    std::optional<ReplyWord> accepted;
    const char* error;
  };
  // OKAY is a known reply word but not an answer to the approval question, so being known is not
  // enough. In the last case the quoted word is made printable: 0xFF is not UTF-8 and becomes the
  // replacement character EF BF BD, while the newline and 0x1F are escaped.
  const Case cases[] = {
      {{'P', 'E', 'N', 'D'}, ReplyWord::Pend, nullptr},
      {{'D', 'E', 'C', 'L'}, ReplyWord::Decl, nullptr},
      {{'A', 'C', 'P', 'T'}, ReplyWord::Acpt, nullptr},
      {{'C', 'A', 'P', '3'}, ReplyWord::Cap3, nullptr},
      {{'C', 'A', 'P', '4'}, ReplyWord::Cap4, nullptr},
      {{'O', 'K', 'A', 'Y'}, std::nullopt, "invalid receiver approval response: \"OKAY\""},
      {{'a', 'c', 'p', 't'}, std::nullopt, "invalid receiver approval response: \"acpt\""},
      {{'A', 0xFF, '\n', 0x1F},
       std::nullopt,
       "invalid receiver approval response: \"A\xEF\xBF\xBD\\n\\u{1f}\""},
  };
  for (const auto& c : cases) {
    auto result = engine::parse_approval_word(c.word);
    if (c.accepted) {
      ASSERT_TRUE(result);
      EXPECT_EQ(*result, *c.accepted);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message(), c.error);
    }
  }
}

TEST(FeedbackReader, DecodesEachMessage) {
  struct Case {
    util::Bytes wire;
    ReceiverFeedback expected;
  };
  // An offset of 1 << 40 would be lost if the count were read as 32 bits.
  const Case cases[] = {
      {engine::encode_resume(2, 0), ReceiverFeedback::resume(2, 0)},
      {engine::encode_resume(1, 1ull << 40), ReceiverFeedback::resume(1, 1ull << 40)},
      {engine::encode_progress(0, 65536), ReceiverFeedback::progress(0, 65536)},
      {bytes_of("OKAY"), ReceiverFeedback::verdict({'O', 'K', 'A', 'Y'})},
      {bytes_of("FAIL"), ReceiverFeedback::verdict({'F', 'A', 'I', 'L'})},
  };
  for (const auto& c : cases) {
    send_test::BytesRecvHalf in(c.wire);
    auto message = rt::block_on(engine::read_receiver_feedback(in));
    ASSERT_TRUE(message) << message.error().chain();
    EXPECT_EQ(*message, c.expected);
    // The reader must take exactly one message, 16 bytes for resume or progress and 4 for a
    // verdict, or the next read would start in the wrong place.
    EXPECT_EQ(in.position(), c.wire.size());
  }
}

// A verdict has no fields after its tag, so the reader must stop at byte 4 and leave the rest in
// the stream.
TEST(FeedbackReader, ReadsNothingAfterTheVerdict) {
  util::Bytes wire = bytes_of("OKAYjunk");
  send_test::BytesRecvHalf in(wire);
  ASSERT_TRUE(rt::block_on(engine::read_receiver_feedback(in)));
  EXPECT_EQ(in.position(), 4u);
}

TEST(FeedbackReader, FailuresNameTheField) {
  auto truncated = [](util::Bytes b, size_t keep) {
    b.resize(keep);
    return b;
  };
  struct Case {
    util::Bytes wire;
    std::string chain;
  };
  // The cuts fall in different fields. Of a 16-byte message, 6 bytes end inside the index and 10
  // inside the offset, while 4 and 8 end right before the index and the count. ACPT is a valid
  // approval word but not feedback.
  const Case cases[] = {
      {bytes_of("OK"), "read receiver feedback tag: stream ended early"},
      {truncated(engine::encode_resume(1, 2), 6), "read resume item index: stream ended early"},
      {truncated(engine::encode_resume(1, 2), 10), "read resume offset: stream ended early"},
      {truncated(engine::encode_progress(1, 2), 4), "read progress item index: stream ended early"},
      {truncated(engine::encode_progress(1, 2), 8), "read receiver progress: stream ended early"},
      {bytes_of("ACPT"), "invalid receiver feedback tag: \"ACPT\""},
      {bytes_of("rsm3"), "invalid receiver feedback tag: \"rsm3\""},
  };
  for (const auto& c : cases) {
    send_test::BytesRecvHalf in(c.wire);
    auto message = rt::block_on(engine::read_receiver_feedback(in));
    ASSERT_FALSE(message);
    EXPECT_EQ(message.error().chain(), c.chain);
  }
}

}  // namespace
