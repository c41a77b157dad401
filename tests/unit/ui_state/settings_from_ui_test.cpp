// The Settings page copied from an offscreen main window, the enhanced-discovery request, and the
// custom relay list's add and remove.
#include "ui/state/settings_from_ui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <variant>

#include "state_test_support.h"
#include "ui/windows/list_model.h"
#include "ui/windows/windows.h"

namespace {

using namespace std::chrono_literals;
using state_test::TempDir;

struct SettingsPageFixture : ::testing::Test {
  SettingsPageFixture() {
    state = state_test::start_state(data.path(), events);
    // The texts are checked in the form the program writes them.
    state.settings["language"] = "zh-CN";
    auto created = ui::AppWindow::create();
    if (!created) std::abort();
    window = *created;
  }

  std::vector<ui::UiEvent::DiscoveryFirewallResult> firewall_results(size_t count) {
    std::vector<ui::UiEvent::DiscoveryFirewallResult> results;
    for (auto& event : state_test::wait_for_events(events, count, 10s))
      results.push_back(std::get<ui::UiEvent::DiscoveryFirewallResult>(event.value));
    return results;
  }

  std::vector<std::string> shown_relays() const {
    std::vector<std::string> urls;
    for (int k = 0; k < state.models.custom_relays->count(); ++k)
      urls.push_back(state.models.custom_relays->row(k).url.toStdString());
    return urls;
  }

  TempDir data;
  ui::EventQueueHandle events = ui::make_event_queue();
  ui::AppState state;
  std::shared_ptr<ui::AppWindow> window;
};

TEST_F(SettingsPageFixture, CopiesEveryValueAsShownAndSaves) {
  state.settings["customRelays"] = "https://r.example/";
  std::string device_id = state.settings["deviceId"];
  window->set_recv_out_dir(" /srv/inbox ");
  window->set_send_rendezvous("https://rv.example");
  window->set_recv_rendezvous("");
  window->set_send_bind_port("abc");
  window->set_recv_bind_port("40000");
  window->set_attempts("seven");
  window->set_probe_secs("3");
  window->set_observe_secs("-1");
  window->set_connection_mode("relay-only");
  window->set_no_relay_send(true);
  window->set_no_relay_receive(false);
  window->set_notifications(false);
  window->set_close_action("exit");
  window->set_transfer_logs_enabled(true);
  window->set_auto_accept_requests(true);
  window->set_allow_lan_discovery(false);
  window->set_enhanced_device_discovery(false);
  window->set_theme("dark");
  window->set_accent_theme("plum");

  ui::persist_settings_from_ui(state, *window);

  const ui::SettingsMap expected{
      {"recvOut", " /srv/inbox "},
      {"sendRelay", "https://r.example/"},
      {"recvRelay", "https://r.example/"},
      {"sendRendezvous", "https://rv.example"},
      {"recvRendezvous", ""},
      {"sendBindPort", "abc"},
      {"recvBindPort", "40000"},
      {"tries", "seven"},
      {"probeSecs", "3"},
      {"observeSecs", "-1"},
      {"connectionMode", "relay-only"},
      {"sendNoRelay", "true"},
      {"recvNoRelay", "false"},
      {"notifications", "false"},
      {"closeAction", "exit"},
      {"transferLogsEnabled", "true"},
      {"autoAcceptRequests", "true"},
      {"allowLanDiscovery", "false"},
      {"enhancedDeviceDiscovery", "false"},
      {"theme", "dark"},
      {"accentTheme", "plum"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(state.settings[key], value) << key;
  EXPECT_EQ(state.settings["deviceId"], device_id);
  // The file does not keep blanks around a value; everything else is on disk as copied.
  auto on_disk = state_test::read_settings(data.path());
  EXPECT_EQ(on_disk["recvOut"], "/srv/inbox");
  on_disk["recvOut"] = " /srv/inbox ";
  EXPECT_EQ(on_disk, state.settings);
  EXPECT_FALSE(state.lan_discovery.enabled->load());
  EXPECT_FALSE(state.enhanced_discovery_applying);
  // The copy itself changes nothing that the switch handler owns.
  EXPECT_FALSE(state.transfer_logs_enabled->load());
  EXPECT_TRUE(state_test::wait_for_events(events, 1, 100ms).empty());
}

TEST_F(SettingsPageFixture, GivesLanDiscoveryItsIdentityAndSwitch) {
  state.settings.erase("deviceId");
  state.settings["deviceName"] = "Atelier";
  state.lan_discovery.enabled->store(false);
  window->set_allow_lan_discovery(true);
  ui::persist_settings_from_ui(state, *window);
  EXPECT_FALSE(state.settings["deviceId"].empty());
  auto announced = state.lan_discovery.announcement();
  EXPECT_EQ(announced.device_id, state.settings["deviceId"]);
  EXPECT_EQ(announced.device_name, "Atelier");
  EXPECT_TRUE(state.lan_discovery.enabled->load());
}

TEST_F(SettingsPageFixture, EnhancedDiscoveryAsksForTheFirewallRuleOnlyOnAChange) {
  struct Case {
    const char* name;
    std::string stored;
    bool shown;
    bool asks;
  };
  const std::vector<Case> cases = {
      {"switched on", "false", true, true},
      {"switched off", "true", false, true},
      {"stays off", "false", false, false},
      {"stays on", "true", true, false},
  };
  for (const auto& c : cases) {
    state.enhanced_discovery_applying = false;
    state.settings["enhancedDeviceDiscovery"] = c.stored;
    window->set_enhanced_device_discovery(c.shown);
    ui::persist_settings_from_ui(state, *window);
    EXPECT_EQ(state.enhanced_discovery_applying, c.asks) << c.name;
    EXPECT_EQ(state.settings["enhancedDeviceDiscovery"], c.shown ? "true" : "false") << c.name;
    if (c.asks) {
      auto results = firewall_results(1);
      ASSERT_EQ(results.size(), 1u) << c.name;
      EXPECT_EQ(results[0].requested, c.shown) << c.name;
      EXPECT_FALSE(results[0].applied) << c.name;
    } else {
      EXPECT_TRUE(state_test::wait_for_events(events, 1, 100ms).empty()) << c.name;
    }
  }
}

TEST_F(SettingsPageFixture, OnAndOffBeforeTheAnswerAsksTwice) {
  window->set_enhanced_device_discovery(true);
  ui::persist_settings_from_ui(state, *window);
  window->set_enhanced_device_discovery(false);
  ui::persist_settings_from_ui(state, *window);
  auto results = firewall_results(2);
  ASSERT_EQ(results.size(), 2u);
  int on = 0;
  for (const auto& result : results) on += result.requested ? 1 : 0;
  EXPECT_EQ(on, 1);
}

TEST_F(SettingsPageFixture, AddingRelays) {
  struct Step {
    std::string typed;
    std::string notice;    // empty: none
    std::string feedback;  // the Settings feedback after the step ("before": unchanged)
    std::vector<std::string> list;
  };
  const std::vector<Step> steps = {
      {"   ", "请输入中继服务器 URL。", "before", {}},
      {"  not a url ", "中继服务器地址无效：not a url", "before", {}},
      {" https://relay.example.com ", "", "中继服务器已添加。", {"https://relay.example.com/"}},
      {"https://relay.example.com/",
       "该中继服务器已添加。",
       "中继服务器已添加。",
       {"https://relay.example.com/"}},
      {"https://b.example.net:8443/r",
       "",
       "中继服务器已添加。",
       {"https://relay.example.com/", "https://b.example.net:8443/r"}},
  };
  window->set_settings_feedback("before");
  for (const auto& step : steps) {
    state.notice.clear();
    window->set_custom_relay_input(QString::fromStdString(step.typed));
    ui::add_custom_relay(state, *window, step.typed);
    EXPECT_EQ(state.notice, step.notice) << step.typed;
    EXPECT_EQ(window->get_settings_feedback().toStdString(), step.feedback) << step.typed;
    // Only an added relay empties the input field.
    EXPECT_EQ(window->get_custom_relay_input().toStdString(), step.notice.empty() ? "" : step.typed)
        << step.typed;
    EXPECT_EQ(shown_relays(), step.list) << step.typed;
    std::string text = state.settings["customRelays"];
    EXPECT_EQ(state.settings["sendRelay"], text) << step.typed;
    EXPECT_EQ(state.settings["recvRelay"], text) << step.typed;
    EXPECT_EQ(state_test::read_settings(data.path())["customRelays"], text) << step.typed;
  }
}

TEST_F(SettingsPageFixture, RemovingRelays) {
  ui::save_custom_relay_list(state, {"https://a.example/", "https://b.example/"});
  EXPECT_EQ(state.settings["customRelays"], "https://a.example/\nhttps://b.example/");
  window->set_settings_feedback("before");
  for (int index : {-1, 2, 99}) {
    ui::remove_custom_relay(state, *window, index);
    EXPECT_EQ(shown_relays().size(), 2u) << index;
    EXPECT_EQ(window->get_settings_feedback(), "before") << index;
    EXPECT_TRUE(state.notice.empty()) << index;
  }
  ui::remove_custom_relay(state, *window, 0);
  EXPECT_EQ(shown_relays(), std::vector<std::string>{"https://b.example/"});
  EXPECT_EQ(window->get_settings_feedback().toStdString(), "中继服务器已删除。");
  for (const char* key : {"customRelays", "sendRelay", "recvRelay"}) {
    EXPECT_EQ(state.settings[key], "https://b.example/") << key;
    EXPECT_EQ(state_test::read_settings(data.path())[key], "https://b.example/") << key;
  }
}

}  // namespace
