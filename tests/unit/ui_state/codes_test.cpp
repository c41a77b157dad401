// Identity codes, pairing codes and device names as the desktop checks and shows them.
#include <gtest/gtest.h>

#include <set>

#include "ui/devices/codes.h"

namespace {

TEST(Codes, DeviceNames) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Office PC", true},
      {"  Laptop \t", true},
      {"", false},
      {" \u3000 ", false},  // ideographic space only
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"  " + std::string(64, 'a') + "  ", true},
      {"办公室电脑", true},
      {"bad\x01name", false},
      {"bad\u0085name", false},  // C1 control
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(ui::is_valid_device_name(name), valid) << name;
}

TEST(Codes, IdentityAndPairingCodes) {
  for (const char* code : {"ABCDE12345", "0000000000"})
    EXPECT_TRUE(ui::is_valid_identity_code(code));
  for (const char* code : {"abcde12345", "ABCDE1234", "ABCDE123456", "ABCDE-1234", ""})
    EXPECT_FALSE(ui::is_valid_identity_code(code)) << code;
  EXPECT_EQ(ui::normalize_pairing_code(" ab-cd 12\u00e9x "), "ABCD12X");

  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    auto code = ui::new_identity_code();
    ASSERT_TRUE(ui::is_valid_identity_code(code)) << code;
    EXPECT_EQ(code.find_first_of("IO01"), std::string::npos) << code;
    seen.insert(code);
  }
  EXPECT_GT(seen.size(), 190u);
}

}  // namespace
