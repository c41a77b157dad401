/*
 * Checks the two decimal parsers against tables of text and expected value, where nullopt means
 * refused. Both want the whole text to be a number, and refuse overflow instead of wrapping or
 * clamping.
 */
#include "util/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Decimal, Unsigned) {
  // One leading plus and leading zeros are accepted. UINT64_MAX parses, and one more is refused.
  const std::pair<std::string, std::optional<uint64_t>> cases[] = {
      {"0", 0},
      {"+42", 42},
      {"007", 7},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.5", std::nullopt},
      {"++1", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(util::parse_unsigned_decimal(text), value) << '"' << text << '"';
  }
}

TEST(Decimal, Signed) {
  // The negative range reaches one further than the positive: -9223372036854775808 parses, but
  // 9223372036854775808 does not.
  const std::pair<std::string, std::optional<int64_t>> cases[] = {
      {"-3", -3},
      {"+3", 3},
      {"3", 3},
      {"-0", 0},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775808", INT64_MIN},
      {"-9223372036854775809", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(util::parse_signed_decimal(text), value) << '"' << text << '"';
  }
}

}  // namespace
