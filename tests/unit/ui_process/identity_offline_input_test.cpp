// The standard input of the identity-offline report, and when there is none.
#include "ui/children/identity_offline_report.h"

#include <gtest/gtest.h>

namespace {

// These are 48 hex digits in both letter cases. Dropping the first with substr(1) leaves 47, and
// putting "g" in its place restores the length with one character that is no hex digit, so the two
// bad-token rows fail for different reasons.
const std::string kToken = "0123456789abcdef0123456789ABCDEF0123456789abcdef";

TEST(IdentityOfflineInput, CompactArrayOrNothing) {
  struct Case {
    const char* name;
    std::string code, token, url;
    std::optional<std::string> input;
  };
  // An empty or blank URL becomes a bare JSON null, unquoted, while a malformed code or token
  // yields no input at all.
  const std::vector<Case> cases = {
      {"with url", "ABCDE12345", kToken, "https://r.example/x",
       R"(["ABCDE12345",")" + kToken + R"(","https://r.example/x"])"},
      {"empty url", "ABCDE12345", kToken, "", R"(["ABCDE12345",")" + kToken + R"(",null])"},
      {"blank url", "ABCDE12345", kToken, "   ", R"(["ABCDE12345",")" + kToken + R"(",null])"},
      {"url escaped", "ABCDE12345", kToken, "a\"b", R"(["ABCDE12345",")" + kToken + R"(","a\"b"])"},
      {"47-digit token", "ABCDE12345", kToken.substr(1), "", std::nullopt},
      {"token with g", "ABCDE12345", "g" + kToken.substr(1), "", std::nullopt},
      {"no code", "", kToken, "", std::nullopt},
      {"lower-case code", "abcde12345", kToken, "", std::nullopt},
      {"code of 11", "ABCDE123456", kToken, "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::identity_offline_input(c.code, c.token, c.url), c.input) << c.name;
  }
}

}  // namespace
