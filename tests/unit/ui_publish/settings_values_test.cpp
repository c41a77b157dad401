// The Settings page values the pass rewrites from the settings and the state on every pass.
#include "publish_fixture.h"
#include "ui/values/format.h"

namespace publish_test {
namespace {

TEST_F(Publish, RelayTrafficTexts) {
  pass();
  EXPECT_EQ(window->get_relay_traffic_current(), "0 B");
  EXPECT_EQ(window->get_relay_traffic_month(), "0 B");
  // The current figure is the sum over all processes, 1024 + 1024 = 2048 bytes; the month's is a
  // single stored number.
  state.relay_bytes_by_process = {{"send:1", 1024}, {"lan-recv", 1024}};
  state.relay_usage_month_bytes = 1536;
  pass();
  EXPECT_EQ(window->get_relay_traffic_current().toStdString(), ui::format_bytes(2048));
  EXPECT_EQ(window->get_relay_traffic_current(), "2.0 KB");
  EXPECT_EQ(window->get_relay_traffic_month(), "1.5 KB");
  // Added plainly, these would wrap round to 4. The sum is expected to stop at the largest value.
  state.relay_bytes_by_process = {{"a", UINT64_MAX}, {"b", 5}};
  pass();
  EXPECT_EQ(window->get_relay_traffic_current().toStdString(), ui::format_bytes(UINT64_MAX));
}

TEST_F(Publish, OnlyTrueSwitchesEnhancedDiscoveryOn) {
  struct Case {
    // The comparison is exact: other capitals, a leading space or "1" leave the switch off.
    const char* stored;
    bool on;
  } cases[] = {{"true", true}, {"True", false}, {"1", false}, {"", false}, {" true", false}};
  for (const auto& c : cases) {
    state.settings["enhancedDeviceDiscovery"] = c.stored;
    pass();
    EXPECT_EQ(window->get_enhanced_device_discovery(), c.on) << c.stored;
  }
  // A missing setting reads as off. The applying flag comes from the state and is shown
  // independently of the stored value.
  state.settings.erase("enhancedDeviceDiscovery");
  state.enhanced_discovery_applying = true;
  pass();
  EXPECT_FALSE(window->get_enhanced_device_discovery());
  EXPECT_TRUE(window->get_enhanced_discovery_applying());
}

TEST_F(Publish, StoredSettingsReachThePageAtTheNextPass) {
  // Written by some handler directly into the settings, never into the window.
  struct Case {
    const char *key, *value;
    // A pointer to the window's getter, so one loop can check settings that end up in different
    // properties.
    QString (ui::AppWindow::*read)() const;
  } cases[] = {
      {"connectionMode", "lan", &ui::AppWindow::get_connection_mode},
      {"closeAction", "exit", &ui::AppWindow::get_close_action},
      {"remoteReceiveCode", "ZXCVBNM234", &ui::AppWindow::get_remote_receive_code},
  };
  for (const auto& c : cases) {
    state.settings[c.key] = c.value;
    pass();
    EXPECT_EQ(((*window).*c.read)(), c.value) << c.key;
    // Removing the key must empty the property at the next pass; otherwise the page would go on
    // showing a value that is no longer stored.
    state.settings.erase(c.key);
    pass();
    EXPECT_EQ(((*window).*c.read)(), "") << c.key;
  }
}

}  // namespace
}  // namespace publish_test
