#include "engine/send/unique_name.h"

#include <gtest/gtest.h>

namespace {

TEST(UniqueNames, NumberedVariantsInClaimOrder) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"notes.txt", "NOTES.TXT", "notes.txt", "notes.txt"},
       {"notes.txt", "NOTES(1).TXT", "notes(2).txt", "notes(3).txt"}},
      {{"photo.jpg", "Photo.JPG"}, {"photo.jpg", "Photo(1).JPG"}},
      {{"archive.tar.gz", "archive.tar.gz"}, {"archive.tar.gz", "archive(1).tar.gz"}},
      {{".env", ".env"}, {".env", ".env(1)"}},
      {{"README", "readme", "Readme"}, {"README", "readme(1)", "Readme(2)"}},
      // A variant that is itself taken moves on to the next number.
      {{"a(1).txt", "a.txt", "a.txt"}, {"a(1).txt", "a.txt", "a(2).txt"}},
      // Full Unicode lower-casing: Greek and German sharp s forms.
      {{"\xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91", "\xcf\x83\xce\xbf\xcf\x86\xce\xb9\xce\xb1"},
       {"\xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91", "\xcf\x83\xce\xbf\xcf\x86\xce\xb9\xce\xb1(1)"}},
      {{"\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}, {"\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9(1)"}},
      // No other normalisation: composed and decomposed forms stay distinct.
      {{"\xc3\xa9", "e\xcc\x81"}, {"\xc3\xa9", "e\xcc\x81"}},
  };
  for (const auto& c : cases) {
    engine::ClaimedNames claimed;
    std::vector<std::string> got;
    for (const auto& n : c.names) got.push_back(engine::claim_unique_component(n, claimed));
    EXPECT_EQ(got, c.expected) << c.names.front();
  }
}

TEST(UniqueNames, KeyIsTheLowerCaseForm) {
  EXPECT_EQ(engine::name_collision_key("ABC.Txt"), "abc.txt");
  // "İ" lower-cases to "i" and a combining dot in the full mapping.
  EXPECT_EQ(engine::name_collision_key("\xc4\xb0"), "i\xcc\x87");
}

}  // namespace
