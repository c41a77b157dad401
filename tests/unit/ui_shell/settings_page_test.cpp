/*
 * Checks how the values shown on the settings page are copied into the stored settings map. Values
 * are stored as text without trimming or validation, the relay keys are refilled from
 * "customRelays", and keys the page does not own are left alone. The copy also reports whether
 * enhanced discovery was on before and after.
 */
#include "ui/settings/settings_page.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Several values are odd on purpose, such as the padded folder, the port "abc" and the mode
// "bogus", to show that copying does not correct them. Fields not set here keep the struct's
// defaults.
ui::SettingsPageValues page() {
  ui::SettingsPageValues values;
  values.recv_out_dir = " /home/u/Downloads/RarorUvud ";
  values.send_rendezvous = "https://rv.example";
  values.recv_rendezvous = "";
  values.send_bind_port = "abc";  // stored as shown: the engine starter parses it
  values.recv_bind_port = "4433";
  values.attempts = "4";
  values.probe_secs = "8";
  values.observe_secs = "0";
  values.connection_mode = "bogus";
  values.no_relay_send = true;
  values.close_action = "exit";
  values.allow_lan_discovery = false;
  values.enhanced_device_discovery = true;
  values.theme = "dark";
  values.accent_theme = "rose";
  return values;
}

TEST(CopySettingsPage, StoresEveryValueAsShown) {
  ui::SettingsMap settings{{"customRelays", "https://a.example/"},
                           {"sendRelay", "stale"},
                           {"deviceId", "kept-id"},
                           {"favoriteDevices", "[]"}};
  auto copy = ui::copy_settings_page(settings, page());
  // The starting map has no such key, and a missing key counts as off.
  EXPECT_FALSE(copy.enhanced_discovery_before);
  EXPECT_TRUE(copy.enhanced_discovery_after);
  // The whole map is compared, so an extra or missing key fails as well. The stale "sendRelay" has
  // to give way to the "customRelays" text.
  const ui::SettingsMap expected{
      {"accentTheme", "rose"},
      {"allowLanDiscovery", "false"},
      {"autoAcceptRequests", "false"},
      {"closeAction", "exit"},
      {"connectionMode", "bogus"},
      {"customRelays", "https://a.example/"},
      {"deviceId", "kept-id"},
      {"enhancedDeviceDiscovery", "true"},
      {"favoriteDevices", "[]"},
      {"notifications", "true"},
      {"observeSecs", "0"},
      {"probeSecs", "8"},
      {"recvBindPort", "4433"},
      {"recvNoRelay", "false"},
      {"recvOut", " /home/u/Downloads/RarorUvud "},
      {"recvRelay", "https://a.example/"},
      {"recvRendezvous", ""},
      {"sendBindPort", "abc"},
      {"sendNoRelay", "true"},
      {"sendRelay", "https://a.example/"},
      {"sendRendezvous", "https://rv.example"},
      {"theme", "dark"},
      {"transferLogsEnabled", "false"},
      {"tries", "4"},
  };
  EXPECT_EQ(settings, expected);
}

TEST(CopySettingsPage, MakesADeviceIdOnlyWhenThereIsNone) {
  ui::SettingsMap settings{{"enhancedDeviceDiscovery", "true"}};
  auto values = page();
  values.enhanced_device_discovery = false;
  auto copy = ui::copy_settings_page(settings, values);
  EXPECT_TRUE(copy.enhanced_discovery_before);
  EXPECT_FALSE(copy.enhanced_discovery_after);
  // The new id is not predictable, so only its shape is checked: three hexadecimal groups joined
  // by hyphens. It is made even though discovery is being switched off here.
  EXPECT_TRUE(
      std::regex_match(settings.at("deviceId"), std::regex("[0-9a-f]+-[0-9a-f]+-[0-9a-f]+")));
  // Without "customRelays" both relay keys are still written, as empty text.
  EXPECT_EQ(settings.at("sendRelay"), "");
  EXPECT_EQ(settings.at("recvRelay"), "");
}

}  // namespace
