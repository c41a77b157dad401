/*
 * Checks how text becomes identity: a secret of 64 hex digits gives a key and a stable endpoint
 * id, a raw name gives a device label, and the machine gives a hash. Secrets and device names are
 * also read from environment variables, which are shared by the whole process, so the tests set
 * them before the calls and unset them afterwards. One fixed secret serves the key tests, which
 * lets ids reached by different routes be compared.
 */
#include "core/identity.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const std::string kSecret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(SecretKey, DecodingRules) {
  struct Case {
    std::string text;
    std::string error;  // empty: accepted
  };
  // Outer whitespace is dropped before the length is counted, and length is judged before digits:
  // 63 characters fail on count, while 64 with a "g" fail as hex.
  const Case cases[] = {
      {kSecret, ""},
      {kSecret + "\n", ""},
      {"  " + kSecret + "\t", ""},
      {std::string(kSecret.begin(), kSecret.end() - 1), "secret must be 64 hex chars, got 63"},
      {kSecret + "0", "secret must be 64 hex chars, got 65"},
      {"", "secret must be 64 hex chars, got 0"},
      {"g" + kSecret.substr(1), "secret is not valid hex"},
      {kSecret.substr(0, 63) + "+", "secret is not valid hex"},
      // 64 bytes of which two form one non-ASCII character.
      {kSecret.substr(0, 30) + "é" + kSecret.substr(32), "secret is not valid hex"},
  };
  for (const auto& c : cases) {
    auto r = engine::hex_decode_32(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(r.has_value()) << c.text;
    } else {
      // Stops here on an unexpected success, since error() may be read only when no value is held.
      ASSERT_FALSE(r.has_value()) << c.text;
      EXPECT_EQ(r.error().chain(), c.error);
    }
  }
}

TEST(SecretKey, UpperAndLowerCaseGiveTheSameStableId) {
  std::string upper = kSecret;
  for (auto& c : upper) c = char(std::toupper(c));
  auto a = engine::identity_endpoint_id_from_secret(kSecret);
  auto b = engine::identity_endpoint_id_from_secret(upper);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(a->size(), 64u);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_FALSE(engine::identity_endpoint_id_from_secret("nope"));
  // A generated key renders as 64 hex digits and maps to an id.
  EXPECT_TRUE(engine::identity_endpoint_id_from_secret(engine::generate_secret_key_hex()));
}

TEST(SecretKey, EnvironmentErrorNamesTheVariable) {
  setenv("KAVRI_ENDPOINT_SECRET", "xyz", 1);
  auto r = engine::load_secret_key();
  // Unset before the assertions, because a failing ASSERT returns at once and would leave "xyz"
  // set for later tests.
  unsetenv("KAVRI_ENDPOINT_SECRET");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().chain(), "KAVRI_ENDPOINT_SECRET: secret must be 64 hex chars, got 3");
  setenv("KAVRI_ENDPOINT_SECRET", kSecret.c_str(), 1);
  auto ok = engine::load_secret_key();
  unsetenv("KAVRI_ENDPOINT_SECRET");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->public_key().to_hex(), *engine::identity_endpoint_id_from_secret(kSecret));
}

TEST(DeviceName, LabelRules) {
  struct Case {
    std::string in, out;
  };
  // Trimming comes before the cut to 64: 63 x's, a blank and "y" make 65 characters, so "y" goes
  // and the blank stays.
  const Case cases[] = {
      {"  Alice's Mac  ", "Alice's Mac"},
      {std::string(70, 'a'), std::string(64, 'a')},
      {"ab\tcd\nef", "abcdef"},
      {"\x01\x02\x7f", "RarorUvud"},
      {"", "RarorUvud"},
      // 64 characters, not bytes; a blank left at the cut stays.
      {std::string(63, 'x') + " y", std::string(63, 'x') + " "},
      {"工作站" + std::string(70, 'z'), "工作站" + std::string(61, 'z')},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::normalized_device_label(c.in), c.out) << c.in;
}

TEST(DeviceName, OverrideAndFallback) {
  setenv("KAVRI_DEVICE_NAME", "  Studio\tPC ", 1);
  EXPECT_EQ(engine::local_device_name(), "StudioPC");
  // A name of blanks counts as none, so the default name is used.
  setenv("KAVRI_DEVICE_NAME", "   ", 1);
  EXPECT_EQ(engine::local_device_name(), engine::default_device_name());
  unsetenv("KAVRI_DEVICE_NAME");
  EXPECT_FALSE(engine::default_device_name().empty());
}

TEST(MachineId, HashIsStableHex) {
  auto a = engine::machine_id_hash();
  auto b = engine::machine_id_hash();
  EXPECT_EQ(a, b);
  // The hash may be absent; two absent results still compare equal above.
  if (a) {
    EXPECT_EQ(a->size(), 64u);
    EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  }
}

}  // namespace
