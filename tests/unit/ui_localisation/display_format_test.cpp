/*
 * Checks the plain value formatters (byte counts, local timestamps, file names with invisible
 * characters) against tables of input and expected text, then the icon lookup of the application
 * state. The timestamp cases go through a fixture because their expected texts hold in one time
 * zone only. The icon test uses a real temporary directory and reads the state's cache directly to
 * see what each lookup left there.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

#include "support/process.h"
#include "ui/composer/send_list.h"
#include "ui/state/app_state.h"
#include "ui/values/format.h"

namespace {

TEST(FormatBytes, UnitChosenBeforeRounding) {
  // 1048575 bytes are 1023.999 KB: the unit is picked from that unrounded value, so rounding gives
  // "1024.0 KB" and not "1.0 MB". TB is the last unit, so 2^60 bytes show as 2^20 TB.
  const std::pair<uint64_t, std::string> cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},
      {1099511627776ull, "1.0 TB"},
      {1ull << 60, "1048576.0 TB"},
      {UINT64_MAX, "16777216.0 TB"},
  };
  for (const auto& [count, text] : cases) EXPECT_EQ(ui::format_bytes(count), text) << count;
}

// Local time is fixed for the whole test program by TZ, set before the first conversion.
class FormatTimestamp : public ::testing::Test {
 protected:
  // POSIX counts the offset in TZ westwards, so "CST-8" lies eight hours ahead of UTC; instant 0
  // therefore reads 08:00.
  static void SetUpTestSuite() {
    setenv("TZ", "CST-8", 1);
    tzset();
  }
};

TEST_F(FormatTimestamp, LocalTimeWithAndWithoutDate) {
  // Instants before 1970 round down to the second: -60001 ms is 07:58:59.999 and shows 07:58,
  // where cutting towards zero would give 07:59.
  const std::tuple<int64_t, bool, std::string> cases[] = {
      {0, true, "1970-01-01 08:00"},
      {0, false, "08:00"},
      {-1, true, "1970-01-01 07:59"},  // 23:59:59.999 on 31 December 1969 in UTC
      {-60000, false, "07:59"},
      {-60001, false, "07:58"},
      {1700000000000, true, "2023-11-15 06:13"},
      {1700000039999, false, "06:13"},
  };
  for (const auto& [millis, with_date, text] : cases)
    EXPECT_EQ(ui::format_timestamp(millis, with_date), text) << millis;
}

TEST_F(FormatTimestamp, ExtremeInstantsStillGiveATime) {
  const std::regex time_only("[0-9]{2}:[0-9]{2}");
  for (int64_t millis : {INT64_MIN, INT64_MAX})
    EXPECT_TRUE(std::regex_match(ui::format_timestamp(millis, false), time_only)) << millis;
}

TEST(SafeDisplayFilename, InvisibleControlsShownAsCodePoints) {
  // The first name is split in two literals because the "f" would otherwise be read as a further
  // digit of the hex escape. The name with a zero byte needs its length given, or it would end at
  // "nul".
  const std::pair<std::string, std::string> cases[] = {
      {"report\xE2\x80\xAE"
       "fdp.exe",
       "report\\u{202E}fdp.exe"},
      {"a\tb", "a\\u{0009}b"},
      {std::string("nul\0x", 5), "nul\\u{0000}x"},
      {"del\x7F", "del\\u{007F}"},
      {"c1\xC2\x9F", "c1\\u{009F}"},
      {"alm\xD8\x9C", "alm\\u{061C}"},
      {"lrm\xE2\x80\x8E rlm\xE2\x80\x8F", "lrm\\u{200E} rlm\\u{200F}"},
      {"iso\xE2\x81\xA6\xE2\x81\xAF", "iso\\u{2066}\\u{206F}"},
      {"zero\xE2\x80\x8Bwidth", "zero\xE2\x80\x8Bwidth"},  // U+200B stays
      {"照片 (1).png", "照片 (1).png"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(ui::safe_display_filename(name), shown);
}

TEST(ShellFileIcon, EveryLookupIsRememberedByPathAndKind) {
  ui::AppState state;
  test_support::TempDir temp;
  const std::filesystem::path dir = temp.path();
  // Lookups go through a const reference and still fill the cache, which the checks on `state`
  // observe.
  const ui::AppState& read_only = state;
  EXPECT_EQ(read_only.shell_file_icon("", false), std::nullopt);
  EXPECT_TRUE(state.file_icon_cache.empty());
  // The icon theme's pictures of a folder; the same path names the same entry.
  auto folder = read_only.shell_file_icon(dir.string(), true);
  ASSERT_TRUE(folder);
  EXPECT_FALSE(folder->isNull());
  EXPECT_TRUE(read_only.shell_file_icon(dir.string(), false));
  // "/." normalises to the same path, so this third lookup adds no entry and the cache stays at
  // two, one for each kind.
  auto again = read_only.shell_file_icon(dir.string() + "/.", true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->cacheKey(), folder->cacheKey());
  std::string key = ui::normalized_path_key(dir.string());
  EXPECT_EQ(state.file_icon_cache.size(), 2u);
  EXPECT_TRUE(state.file_icon_cache.contains(key + "|directory=true"));
  EXPECT_TRUE(state.file_icon_cache.contains(key + "|directory=false"));
}

}  // namespace
