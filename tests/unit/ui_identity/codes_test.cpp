// Identity codes made from keys, the code checks and filters, and the two name checks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ui/devices/codes.h"

namespace {

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A family of four: four code points joined by three zero-width joiners, one character to a
// reader.
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";

TEST(IdentityCodes, AKeyStandsForTheCodeOfItsHashedText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string(64, '0'), "AA5TTXRRWT"},
      {repeated("0123456789abcdef", 4), "JQQQKKML46"},
  };
  for (const auto& [key, code] : cases) EXPECT_EQ(ui::identity_code_from_key_hex(key), code);
}

TEST(IdentityCodes, NewCodesUseTheUnambiguousAlphabetOnly) {
  std::set<std::string> seen;
  for (int i = 0; i < 300; ++i) {
    std::string code = ui::new_identity_code();
    ASSERT_TRUE(ui::is_valid_identity_code(code)) << code;
    ASSERT_EQ(code.find_first_not_of("ABCDEFGHJKLMNPQRSTUVWXYZ23456789"), std::string::npos)
        << code;
    seen.insert(code);
  }
  EXPECT_EQ(seen.size(), 300u);
}

TEST(IdentityCodes, TheCheckWantsTenUpperCaseLettersOrDigits) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"ABCDE12345", true},   {"IOIO010101", true},  {"ABCDE1234", false},
      {"ABCDE123456", false}, {"abcde12345", false}, {"ABCD 12345", false},
      {"ABCDÉ1234", false},   {"ÄBCDE1234", false},  {"", false},
  };
  for (const auto& [code, valid] : cases)
    EXPECT_EQ(ui::is_valid_identity_code(code), valid) << code;
}

TEST(IdentityCodes, NormalisingKeepsAsciiLettersUpperCasedAndDigits) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ab-12 cd-9x", "AB12CD9X"},
      {"stra\u00dfe-caf\u00e9 1", "STRAECAF1"},
      {"\u00e4bc12345678", "BC12345678"},
      {"\uff21\uff22 \uff11", ""},  // full-width letters and digits are not ASCII
      {"", ""},
  };
  for (const auto& [typed, code] : cases) EXPECT_EQ(ui::normalize_pairing_code(typed), code);
}

TEST(FavoriteNames, AtMostTwentyUserPerceivedCharactersWithoutControls) {
  const std::vector<std::tuple<const char*, std::string, bool>> cases = {
      {"plain", "Office Mac", true},
      {"blanks around", "  客厅电脑 ", true},
      {"three spaces", "   ", false},
      {"empty", "", false},
      {"20 letters", std::string(20, 'a'), true},
      {"21 letters", std::string(21, 'a'), false},
      {"20 letters inside blanks", "  " + std::string(20, 'a') + "  ", true},
      {"20 joined emoji", repeated(kFamily, 20), true},
      {"21 joined emoji", repeated(kFamily, 21), false},
      {"20 flags", repeated("\U0001F1E8\U0001F1F3", 20), true},
      {"20 accented by combining marks", repeated("e\u0301", 20), true},
      {"tab inside", "Office\tMac", false},
      {"line break inside", "Office\nMac", false},
      {"C1 control inside", "Office\u0085Mac", false},
  };
  for (const auto& [name, text, valid] : cases)
    EXPECT_EQ(ui::is_valid_favorite_device_name(text), valid) << name;
}

TEST(FavoriteNames, CuttingKeepsWholeCharactersAndLeadingBlanks) {
  const std::vector<std::tuple<const char*, std::string, size_t, std::string>> cases = {
      {"short", "abc", 20, "abc"},
      {"leading blanks count", "  " + std::string(25, 'x'), 20, "  " + std::string(18, 'x')},
      {"joined emoji stay whole", repeated(kFamily, 22), 20, repeated(kFamily, 20)},
      {"combining mark stays with its letter", repeated("e\u0301", 3), 2, repeated("e\u0301", 2)},
      {"nothing kept", "abc", 0, ""},
  };
  for (const auto& [name, text, limit, kept] : cases) {
    EXPECT_EQ(ui::first_graphemes(text, limit), kept) << name;
    EXPECT_EQ(ui::grapheme_count(kept), std::min(limit, ui::grapheme_count(text))) << name;
  }
}

}  // namespace
