/*
 * Pins how a settings map is put right when the program starts. Apart from the last test, the
 * tests hand a small map to one helper, which runs the repair with a fixed month and home folder,
 * and then compare the returned map and the repair's findings. The cases cover absent keys, values
 * outside the accepted words or ranges, keys that must disappear, when the file has to be written
 * at once, and how the month's relay byte count is read. The last test skips the helper and checks
 * the functions that look up the real home folder and month.
 */
#include "ui/settings/settings_repair.h"

#include <gtest/gtest.h>

#include <regex>

#include "env_guard.h"

namespace {

// Takes the map by value, so the repair edits a private copy and an entry of a case table stays as
// it was. The fixed month 2026-12 and home /home/u keep the expectations independent of the
// machine and the date. The findings are copied out only when a test passes a pointer.
ui::SettingsMap repaired(ui::SettingsMap settings, ui::SettingsRepair* out = nullptr) {
  auto repair = ui::repair_settings_at_start(settings, "2026-12", "/home/u");
  if (out) *out = repair;
  return settings;
}

TEST(SettingsRepair, EmptyMapGetsEveryStartValue) {
  ui::SettingsRepair repair;
  auto settings = repaired({}, &repair);
  // The id is checked for its shape alone, three lower-case hexadecimal groups joined by dashes.
  // It is then taken out so that the rest can be compared as one whole map.
  EXPECT_TRUE(
      std::regex_match(settings.at("deviceId"), std::regex("[0-9a-f]+-[0-9a-f]+-[0-9a-f]+")));
  settings.erase("deviceId");
  // Comparing whole maps makes a surplus key fail the test just as a missing or wrong one does, so
  // a new start value has to be added here too. recvOut and relayUsageMonthKey follow from the
  // home folder and month that the helper passes.
  const ui::SettingsMap expected{
      {"accentTheme", "teal"},
      {"allowLanDiscovery", "true"},
      {"announcementStartupDelaySeconds", "20"},
      {"autoAcceptRequests", "false"},
      {"closeAction", "tray"},
      {"connectionMode", "auto"},
      {"customRelays", ""},
      {"enhancedDeviceDiscovery", "false"},
      {"favoriteDevices", ""},
      {"folderFilterOverrides", "{}"},
      {"folderFilterProfiles", "[]"},
      {"folderFilterSelected", "none"},
      {"language", "system"},
      {"notifications", "true"},
      {"observeSecs", "0"},
      {"probeSecs", "8"},
      {"recvBindPort", "0"},
      {"recvOut", "/home/u/Downloads/RarorUvud"},
      {"relayUsageMonthBytes", "0"},
      {"relayUsageMonthKey", "2026-12"},
      {"remoteReceiveCode", ""},
      {"remoteReceiveSecret", ""},
      {"remoteReceiveToken", ""},
      {"sendBindPort", "0"},
      {"theme", "system"},
      {"transferLogsEnabled", "false"},
      {"tries", "4"},
  };
  EXPECT_EQ(settings, expected);
  EXPECT_TRUE(repair.save_due);  // the announcement delay was absent
  EXPECT_FALSE(repair.retired_announcement_keys);
}

// A delay outside its range moves to the nearer end, 500 to 120 and -3 to 0, while text that is no
// number falls back to 20. The other rows replace an unknown word by the key's start value and
// leave a known one alone.
TEST(SettingsRepair, ReplacesUnknownWords) {
  struct Case {
    const char* name;
    ui::SettingsMap in;
    const char* key;
    std::string expected;
  };
  const Case cases[] = {
      {"connection mode from the relay switches",
       {{"recvNoRelay", "true"}},
       "connectionMode",
       "direct"},
      {"connection mode from the send switch",
       {{"sendNoRelay", "true"}},
       "connectionMode",
       "direct"},
      {"unknown connection mode", {{"connectionMode", "fast"}}, "connectionMode", "auto"},
      {"known connection mode", {{"connectionMode", "lan"}}, "connectionMode", "lan"},
      {"unknown close action", {{"closeAction", "hide"}}, "closeAction", "tray"},
      {"known close action", {{"closeAction", "exit"}}, "closeAction", "exit"},
      {"unknown accent", {{"accentTheme", "green"}}, "accentTheme", "teal"},
      {"known accent", {{"accentTheme", "coffee"}}, "accentTheme", "coffee"},
      {"delay above the range",
       {{"announcementStartupDelaySeconds", "500"}},
       "announcementStartupDelaySeconds",
       "120"},
      {"delay below the range",
       {{"announcementStartupDelaySeconds", "-3"}},
       "announcementStartupDelaySeconds",
       "0"},
      {"delay of letters",
       {{"announcementStartupDelaySeconds", "soon"}},
       "announcementStartupDelaySeconds",
       "20"},
      {"delay with a plus sign",
       {{"announcementStartupDelaySeconds", "+7"}},
       "announcementStartupDelaySeconds",
       "7"},
      {"enhanced discovery never on after a start",
       {{"enhancedDeviceDiscovery", "true"}},
       "enhancedDeviceDiscovery",
       "false"},
      {"earlier month resets the bytes",
       {{"relayUsageMonthKey", "2026-11"}, {"relayUsageMonthBytes", "900"}},
       "relayUsageMonthBytes",
       "0"},
      {"same month keeps the bytes",
       {{"relayUsageMonthKey", "2026-12"}, {"relayUsageMonthBytes", "900"}},
       "relayUsageMonthBytes",
       "900"},
      {"stored relays cleaned",
       {{"customRelays", "https://A.example:443\nbad\nhttps://a.example/"}},
       "customRelays",
       "https://a.example/"},
      {"present receive folder kept", {{"recvOut", "/data/in"}}, "recvOut", "/data/in"},
  };
  // Reading with at makes a key that the repair removed fail by an exception instead of comparing
  // as an empty string.
  for (const auto& c : cases) EXPECT_EQ(repaired(c.in).at(c.key), c.expected) << c.name;
}

// Hand-edited engine options and theme: what the engine or the window cannot take gets the start
// value, and the file is written at once; what they take stays as it was written.
TEST(SettingsRepair, EngineNumbersAndThemeTheProgramCannotTakeGetTheirStartValues) {
  struct Case {
    const char* key;
    const char* stored;
    const char* expected;
  };
  // The limits are tried from both sides: tries takes 4294967295 but not 4294967296, observeSecs
  // takes 540 but not 541, and the send port takes 65535 but not 65536. Zero is refused for tries
  // and accepted for probeSecs. An accepted number keeps its spelling, so +6 stays +6, unlike the
  // announcement delay, where +7 becomes 7.
  const Case cases[] = {
      {"tries", "many", "4"},
      {"tries", "", "4"},
      {"tries", "0", "4"},
      {"tries", "-2", "4"},
      {"tries", " 3", "4"},
      {"tries", "4294967296", "4"},
      {"tries", "4294967295", "4294967295"},
      {"tries", "+6", "+6"},
      {"tries", "1", "1"},
      {"probeSecs", "8s", "8"},
      {"probeSecs", "1.5", "8"},
      {"probeSecs", "18446744073709551616", "8"},
      {"probeSecs", "0", "0"},
      {"probeSecs", "30", "30"},
      {"observeSecs", "soon", "0"},
      {"observeSecs", "-1", "0"},
      {"observeSecs", "5", "5"},
      {"observeSecs", "540", "540"},
      {"observeSecs", "541", "0"},
      {"observeSecs", "600", "0"},
      {"recvBindPort", "70000", "0"},
      {"recvBindPort", "port", "0"},
      {"recvBindPort", "40000", "40000"},
      {"sendBindPort", "65536", "0"},
      {"sendBindPort", "65535", "65535"},
      {"theme", "blue", "system"},
      {"theme", "Dark", "system"},
      {"theme", "", "system"},
      {"theme", "dark", "dark"},
      {"theme", "light", "light"},
  };
  for (const auto& c : cases) {
    ui::SettingsRepair repair;
    auto settings =
        repaired({{"announcementStartupDelaySeconds", "20"}, {c.key, c.stored}}, &repair);
    EXPECT_EQ(settings.at(c.key), c.expected) << c.key << "=" << c.stored;
    // A save is expected exactly when the text changed: probeSecs 8s becomes 8 and must be
    // written, while probeSecs 30 stays and must not be.
    EXPECT_EQ(repair.save_due, std::string(c.stored) != c.expected) << c.key << "=" << c.stored;
  }
}

TEST(SettingsRepair, SaysWhenTheFileMustBeWrittenAtOnce) {
  struct Case {
    const char* name;
    ui::SettingsMap in;
    bool save_due;
  };
  // This single key is enough for a map that needs no save. Other absent keys do not ask for one,
  // so each case can add one cause to it.
  const ui::SettingsMap settled{{"announcementStartupDelaySeconds", "20"}};
  // insert does not overwrite a key that is already there, so a delay given in extra would be
  // ignored. The 020 case therefore builds its map without this helper.
  auto with = [&](std::initializer_list<std::pair<const std::string, std::string>> extra) {
    ui::SettingsMap map = settled;
    map.insert(extra);
    return map;
  };
  // 020 is within the range and still counts as a rewrite. An unknown closeAction is replaced
  // without asking for a save, whereas an unknown accentTheme asks for one.
  const Case cases[] = {
      {"nothing to repair", settled, false},
      {"delay rewritten", {{"announcementStartupDelaySeconds", "020"}}, true},
      {"unknown accent", with({{"accentTheme", "green"}}), true},
      {"unknown close action, no save", with({{"closeAction", "hide"}}), false},
      {"enhanced discovery on", with({{"enhancedDeviceDiscovery", "yes"}}), true},
      {"retired switch", with({{"remoteReceiveEnabled", "true"}}), true},
      {"retired announcement keys", with({{"trustedAnnouncementKeys", "k"}}), true},
  };
  for (const auto& c : cases) {
    ui::SettingsRepair repair;
    auto settings = repaired(c.in, &repair);
    EXPECT_EQ(repair.save_due, c.save_due) << c.name;
    // The two retired keys must be gone after each repair, whether the case stored them or not.
    EXPECT_FALSE(settings.count("remoteReceiveEnabled")) << c.name;
    EXPECT_FALSE(settings.count("trustedAnnouncementKeys")) << c.name;
  }
  ui::SettingsRepair repair;
  repaired(with({{"trustedAnnouncementKeys", "k"}, {"folderFilterDraft", "{}"}}), &repair);
  EXPECT_TRUE(repair.retired_announcement_keys);
  EXPECT_FALSE(repaired({{"folderFilterDraft", "{}"}}).count("folderFilterDraft"));
}

// Text that is no unsigned 64-bit number reads as 0. So does 18446744073709551616, one above the
// largest value: it neither wraps round nor stops at the maximum.
TEST(SettingsRepair, RelayUsageBytesAreReadAsUnsigned) {
  const std::pair<std::string, uint64_t> cases[] = {
      {"900", 900},
      {"+5", 5},
      {"-5", 0},
      {"lots", 0},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", 0},
  };
  for (const auto& [text, bytes] : cases) {
    ui::SettingsRepair repair;
    // The stored month has to equal the helper's 2026-12. With an earlier month the bytes would be
    // reset to 0 and the parsed numbers would never show.
    repaired({{"relayUsageMonthKey", "2026-12"}, {"relayUsageMonthBytes", text}}, &repair);
    EXPECT_EQ(repair.relay_usage_month_bytes, bytes) << text;
  }
}

TEST(SettingsRepair, ReceiveHomeFolder) {
  // The variables are removed one after the other, so each lookup shows the next choice:
  // USERPROFILE first, then HOME, then the temporary folder.
  EnvGuard env;
  env.set("USERPROFILE", "C:/Users/u");
  env.set("HOME", "/home/u");
  EXPECT_EQ(ui::receive_home_folder(), std::filesystem::path("C:/Users/u"));
  env.set("USERPROFILE", std::nullopt);
  EXPECT_EQ(ui::receive_home_folder(), std::filesystem::path("/home/u"));
  env.set("HOME", std::nullopt);
  env.set("TMPDIR", "/tmp");
  EXPECT_EQ(ui::receive_home_folder(), std::filesystem::path("/tmp"));
  // Only the form of the month can be checked, since its value depends on the day of the run.
  EXPECT_TRUE(std::regex_match(ui::local_month_text(), std::regex(R"(\d{4}-\d\d)")));
}

}  // namespace
