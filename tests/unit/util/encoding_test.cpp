/*
 * Checks the text and digest helpers: Base64 in both alphabets, quoting for messages, trimming and
 * SHA-256. Fixed tables pin down exact results, while round trips and a comparison of one-shot
 * with piecewise hashing check that the helpers agree with each other.
 */
#include "util/encoding.h"
#include "util/sha256_hasher.h"

#include <gtest/gtest.h>

namespace {

std::string as_text(const util::Bytes& b) {
  return std::string(b.begin(), b.end());
}

TEST(Base64Url, StrictDecoding) {
  struct Case {
    std::string in;
    bool ok;
    std::string out;
  };
  // Two characters carry 12 bits for one byte, so the last four must be zero: "Zg" ends in 100000
  // and decodes to "f", while "Zh" ends in 100001 and is refused.
  const Case cases[] = {
      {"", true, ""},
      {"Zg", true, "f"},
      {"Zm8", true, "fo"},
      {"Zm9v", true, "foo"},
      {"-_-_", true, "\xfb\xff\xbf"},
      {"Zg==", false, ""},    // padding
      {"Zm9v+A", false, ""},  // standard alphabet
      {"Zm9v/A", false, ""},
      {"Zh", false, ""},  // non-canonical trailing bits
      {"Z", false, ""},   // impossible length
      {"Zm 9v", false, ""},
  };
  for (const auto& c : cases) {
    auto r = util::base64url_decode(c.in);
    EXPECT_EQ(r.has_value(), c.ok) << c.in;
    // Testing both flags avoids reading an empty result when the expectation above has already
    // failed.
    if (r && c.ok) {
      EXPECT_EQ(as_text(*r), c.out);
    }
  }
}

TEST(Base64, RoundTripsEveryLength) {
  std::string data;
  // Lengths 0 to 39 cover each remainder modulo 3, and so each amount of padding. The span is
  // taken anew every round because push_back may move the string's buffer.
  for (int i = 0; i < 40; ++i) {
    auto bytes =
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    for (auto alphabet : {util::Base64Alphabet::Standard, util::Base64Alphabet::UrlSafe}) {
      for (bool pad : {false, true}) {
        auto text = util::base64_encode(bytes, alphabet, pad);
        if (!pad) {
          EXPECT_EQ(text.find('='), std::string::npos);
        }
        auto back = util::base64_decode(text, alphabet, pad);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(as_text(*back), data);
      }
    }
    // The cast keeps the low eight bits, giving bytes 200, 237, 18 and so on, so values above 127
    // are covered too.
    data.push_back(char(i * 37 + 200));
  }
}

TEST(Quoted, EscapesLikeErrorMessagesShowArguments) {
  EXPECT_EQ(util::quoted("--log"), "\"--log\"");
  EXPECT_EQ(util::quoted("a\"b\\c\n\t"), "\"a\\\"b\\\\c\\n\\t\"");
  EXPECT_EQ(util::quoted("\x1b"), "\"\\u{1b}\"");
  EXPECT_EQ(util::quoted("中"), "\"中\"");
}

TEST(Trim, UnicodeWhiteSpace) {
  // U+3000 and U+0085 count as white space at the ends, while the blank between x and y stays. In
  // the last check, the invalid byte \xff is kept.
  EXPECT_EQ(util::trim("\xe3\x80\x80 x y\n\xc2\x85"), "x y");
  EXPECT_EQ(util::trim(" \t\r\n"), "");
  EXPECT_EQ(util::trim("\xff x"), "\xff x");
}

TEST(Sha256, KnownVector) {
  EXPECT_EQ(util::hex(util::sha256("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The one-shot digest keeps its context between calls, and the incremental one starts over after
// each digest: neither may carry anything of one input into the next.
TEST(Sha256, RepeatedDigestsStartOverAndAgreeInPieces) {
  const std::string large(1048577, 'x');
  const struct {
    std::string text;
    std::string hex;
  } cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {large, util::hex(util::sha256(large))},
  };
  // One hasher serves all the rows, so anything left over after finish() would spoil the next
  // digest.
  util::Sha256Hasher pieces;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    EXPECT_EQ(util::hex(util::sha256(c.text)), c.hex);
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.text.data());
    // For "abc" the pieces are 1 and 2 bytes long; for the empty text both updates are empty.
    const size_t half = c.text.size() / 2;
    pieces.update(std::span<const uint8_t>(bytes, half));
    pieces.update(std::span<const uint8_t>(bytes + half, c.text.size() - half));
    EXPECT_EQ(util::hex(pieces.finish()), c.hex);
  }
}

}  // namespace
