// The Settings page of the running application against fakes on the built-in hosts: the network
// rows' probe of the two rendezvous servers, the Active marker that follows the shared route file,
// the identity card that copies the code the rendezvous service issued, and the update button's
// walk from a check to "Update now". The test's own network namespace maps the primary server's
// name, the backup's and the update host's to three loopback addresses, where a test CA stands in
// for the system's; the page is in English.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop_lab.h"
#include "fakes/fake_rendezvous.h"
#include "fakes/fake_update.h"
#include "screen_objects.h"
#include "service/route.h"
#include "service/settings.h"
#include "support/host_redirect.h"
#include "support/netns.h"
#include "support/process.h"
#include "update/update_manifest.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

constexpr const char* kSettingsSubtitle =
    "Manage device details, receive preferences, and appearance";
// How long the primary server takes before the head of its announcements.
constexpr auto kSlowAnswer = 450ms;
constexpr const char* kPrimaryAddress = "127.0.0.2";
constexpr const char* kBackupAddress = "127.0.0.3";
constexpr const char* kUpdateAddress = "127.0.0.4";

// The host of a built-in base URL such as "https://rendezvous.example".
// A manifest that offers `version` for this platform.
std::string manifest(const std::string& version) {
  const std::string package = "/downloads/raroruvud/v" + version + "/RarorUvud-linux.tar.gz";
  return nlohmann::json{{"version", version},
                        {"downloads",
                         {{"linux",
                           {{"url", "https://" + update::UpdateServer::official().host + package},
                            {"size", 1000},
                            {"sha256", std::string(64, 'a')}}}}}}
      .dump();
}

// How the backup server fails its probe.
enum class BackupFault { Answers500, Refuses };

class SettingsHosts : public testing::Test {
 protected:
  void SetUp() override {
    if (auto why = netns::impossible({"xdotool", "import", "xclip"}); !why.empty())
      GTEST_SKIP() << why;
    if (auto why = accessibility_impossible(); !why.empty()) GTEST_SKIP() << why;
    if (primary_host.empty() || backup_host.empty() || primary_host == backup_host)
      GTEST_SKIP() << "the built-in rendezvous pair is not two HTTPS hosts";
    ns = "kzsh" + netns::unique_tag();
    ASSERT_TRUE(spaces.add(ns)) << spaces.failure();
    host_redirect::in_network_namespace(ns, [&] {
      primary =
          std::make_unique<fakes::FakeRendezvous>(redirect.certificates(), kPrimaryAddress, 443);
      updates =
          std::make_unique<fakes::FakeUpdateServer>(redirect.certificates(), kUpdateAddress, 443);
    });
    primary->add_route("GET", "/announcements", [](const auto&, const auto&) {
      std::this_thread::sleep_for(kSlowAnswer);
      return fakes::FakeReply{200, {}, R"({"announcements":[]})"};
    });
    // The start-up check finds the running version: nothing to update.
    updates->set(std::string(update::kManifestPath),
                 {200,
                  {{"Content-Type", "application/json"}},
                  manifest(std::string(update::kRunningVersion))});
  }

  void TearDown() override { desktop.reset(); }

  // The backup server: one that answers every probe with 500, or nothing listening at its address.
  void serve_backup(BackupFault fault) {
    if (fault == BackupFault::Refuses) return;
    host_redirect::in_network_namespace(ns, [&] {
      backup =
          std::make_unique<fakes::FakeRendezvous>(redirect.certificates(), kBackupAddress, 443);
    });
    backup->add_route("GET", "/announcements", [](const auto&, const auto&) {
      return fakes::FakeReply{500, {}, R"({"error":"internal"})"};
    });
  }

  void start() {
    home.write_settings({{"closeAction", "exit"},
                         {"theme", "light"},
                         {"language", "en"},
                         {"connectionMode", "direct"},
                         {"recvOut", inbox.path()},
                         {"windowX", "0"},
                         {"windowY", "0"},
                         {"windowWidth", std::to_string(kWidth)},
                         {"windowHeight", std::to_string(kHeight)}});
    desktop = std::make_unique<Desktop>(lab, home, std::vector<std::string>{kAccessibilityOn}, ns,
                                        Launch{"", redirect.bind_commands()});
    ASSERT_TRUE(desktop->wait_for_lifecycle(kShown)) << desktop->process().err();
    pid = desktop->process().pid();
  }

  std::string here(const std::string& command) { return run_apart(lab.display(), command, ns); }

  void click(int x, int y) {
    EXPECT_EQ(here("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"),
              "");
  }
  void click(const ScreenObject& node) { click(node.centre_x(), node.centre_y()); }

  void picture(const std::string& name) {
    EXPECT_EQ(here("import -window root " KAVRI_TEST_BINARY_DIR "/" + name + ".png"), "");
  }

  // The Settings page from the rail, at its top.
  void open_settings() {
    click(86, kSettingsEntryY);
    ASSERT_TRUE(wait_for_screen([&] { return in_window(kSettingsSubtitle).has_value(); }))
        << boxes();
  }

  // Whether an object with this name (and role) lies wholly inside the window's page area.
  std::optional<ScreenObject> in_window(const std::string& name, const std::string& role = {}) {
    for (const auto& node : showing(tree, name, role))
      if (node.y >= 16 && node.y + node.height <= kHeight - 50 && node.x >= 170 &&
          node.x + node.width <= kWidth)
        return node;
    return std::nullopt;
  }

  // Turns the wheel over the page, two notches at a time from where it is, until the object is
  // inside the window and stays where it is between two readings of the screen.
  std::optional<ScreenObject> scroll_to(const std::string& name, const std::string& role = {}) {
    std::optional<ScreenObject> last;
    for (int notch = 0; notch < 40; ++notch) {
      tree = screen_objects(lab, pid);
      auto now = in_window(name, role);
      if (now && last && now->x == last->x && now->y == last->y) return now;
      last = now;
      if (!now) here("xdotool mousemove 660 400 click --repeat 2 5");
    }
    return std::nullopt;
  }

  // The names shown right of a row's label, left to right: what the row says about its server.
  std::vector<std::string> row(const std::string& label) {
    std::vector<std::string> names;
    auto anchor = in_window(label);
    if (!anchor) return names;
    std::vector<ScreenObject> right;
    for (const auto& node : tree)
      if (node.showing && node.x > anchor->x + anchor->width && node.role != "filler" &&
          node.role != "panel" && std::abs(node.centre_y() - anchor->centre_y()) <= 4 &&
          !node.name.empty())
        right.push_back(node);
    std::sort(right.begin(), right.end(),
              [](const ScreenObject& a, const ScreenObject& b) { return a.x < b.x; });
    for (const auto& node : right) names.push_back(node.name);
    return names;
  }

  // Waits until `done` holds for what the screen shows, reading it again every time.
  bool wait_for_screen(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    return wait_until(
        [&] {
          tree = screen_objects(lab, pid);
          return done();
        },
        limit);
  }

  // The showing objects with their boxes, for failure messages.
  std::string boxes() {
    std::string text;
    for (const auto& node : tree)
      if (node.showing)
        text += node.role + " '" + node.name + "' " + std::to_string(node.x) + "," +
                std::to_string(node.y) + " " + std::to_string(node.width) + "x" +
                std::to_string(node.height) + "\n";
    return text;
  }

  std::string lifecycle_text() {
    std::string text;
    for (const auto& line : home.lifecycle()) text += line + "\n";
    return text;
  }

  std::string rows_text() {
    std::string text;
    for (const char* label : {"Primary server", "Backup server"}) {
      text += std::string(label) + ":";
      for (const auto& name : row(label)) text += " [" + name + "]";
      text += "\n";
    }
    return text;
  }

  Lab lab{false};
  netns::Namespaces spaces;
  std::string ns;
  const std::string primary_host = https_host(service::builtin_primary_base());
  const std::string backup_host = https_host(service::builtin_backup_base());
  host_redirect::HostRedirect redirect{{{primary_host, kPrimaryAddress},
                                        {backup_host, kBackupAddress},
                                        {update::UpdateServer::official().host, kUpdateAddress}}};
  std::unique_ptr<fakes::FakeRendezvous> primary, backup;
  std::unique_ptr<fakes::FakeUpdateServer> updates;
  test_support::TempDir inbox;
  Home home;
  std::unique_ptr<Desktop> desktop;
  pid_t pid = -1;
  ScreenObjects tree;
};

class SettingsHostsProbe : public SettingsHosts, public testing::WithParamInterface<BackupFault> {};

// Opening the page checks both servers at once: the slow primary's row reads its time, which is
// never less than the wait before its answer, and the failing backup's row says it cannot connect.
TEST_P(SettingsHostsProbe, TheServerRowsShowTheSlowServersTimeAndTheFailingOnesFailure) {
  serve_backup(GetParam());
  start();
  open_settings();
  ASSERT_TRUE(scroll_to("Primary server")) << boxes();
  std::vector<std::string> primary_row, backup_row;
  ASSERT_TRUE(wait_for_screen([&] {
    primary_row = row("Primary server");
    backup_row = row("Backup server");
    return !primary_row.empty() && primary_row.back().starts_with("OK · ") && !backup_row.empty() &&
           backup_row.back() == "Cannot connect";
  })) << rows_text();
  picture(std::string("settings_hosts_rows_") +
          (GetParam() == BackupFault::Answers500 ? "500" : "refused"));
  const std::string& time = primary_row.back();
  ASSERT_TRUE(time.ends_with(" ms")) << time;
  const int ms = std::stoi(time.substr(std::string("OK · ").size()));
  EXPECT_GE(ms, int(kSlowAnswer.count())) << time;
  EXPECT_LT(ms, 5000) << time;
  // The primary is the server in use: its row alone has the marker, between name and state.
  EXPECT_EQ(primary_row, (std::vector<std::string>{"Active", time})) << rows_text();
  EXPECT_EQ(backup_row, std::vector<std::string>{"Cannot connect"}) << rows_text();
  size_t asked = 0;
  for (const auto& request : primary->requests()) asked += request.path == "/announcements";
  EXPECT_GE(asked, 1u);
  if (backup) {
    asked = 0;
    for (const auto& request : backup->requests()) asked += request.path == "/announcements";
    EXPECT_GE(asked, 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(BackupFaults, SettingsHostsProbe,
                         testing::Values(BackupFault::Answers500, BackupFault::Refuses),
                         [](const auto& info) {
                           return info.param == BackupFault::Answers500 ? "Answers500" : "Refuses";
                         });

// The marker stands in the row of the server that the shared route file names and moves when the
// file changes as a receive service rewrites it. Once neither server answers and the file marks
// both unavailable, neither row has it.
TEST_F(SettingsHosts, TheActiveMarkerFollowsTheSharedRouteFile) {
  serve_backup(BackupFault::Answers500);
  start();
  open_settings();
  ASSERT_TRUE(scroll_to("Backup server")) << boxes();
  const fs::path route_file = home.data_dir() / "service-route.txt";
  // Which rows have the marker, after the file was written.
  auto marked = [&](bool primary_marked, bool backup_marked) {
    return wait_for_screen([&] {
      auto p = row("Primary server"), b = row("Backup server");
      return p.size() == (primary_marked ? 2u : 1u) && b.size() == (backup_marked ? 2u : 1u) &&
             (p.front() == "Active") == primary_marked && (b.front() == "Active") == backup_marked;
    });
  };
  // As the application starts: the primary in use.
  ASSERT_TRUE(marked(true, false)) << rows_text();
  service::write_shared_state(route_file, true, false);
  EXPECT_TRUE(marked(false, true)) << rows_text();
  picture("settings_hosts_marker_backup");
  service::write_shared_state(route_file, false, false);
  EXPECT_TRUE(marked(true, false)) << rows_text();
  picture("settings_hosts_marker_primary");
  // Both servers gone: a service that answers would mark them reachable again at once.
  primary->stop();
  backup->stop();
  service::write_shared_state(route_file, true, true);
  EXPECT_TRUE(marked(false, false)) << rows_text();
  picture("settings_hosts_marker_none");
  // The state texts keep their place at the right end of the rows.
  EXPECT_TRUE(row("Primary server").back().starts_with("OK · ")) << rows_text();
  EXPECT_EQ(row("Backup server").back(), "Cannot connect") << rows_text();

  const std::string changed = "identity service route changed; active_endpoint=";
  const auto lines = starting_with(home.lifecycle(), changed);
  ASSERT_GE(lines.size(), 3u) << lifecycle_text();
  EXPECT_EQ(lines[0], changed + std::string(service::builtin_backup_base()));
  EXPECT_EQ(lines[1], changed + std::string(service::builtin_primary_base()));
  EXPECT_EQ(lines.back(), changed + std::string(service::builtin_backup_base()));
}

// Once the receive service holds its identity code from the rendezvous service, the card's button
// is ready and copies that code to the system clipboard.
TEST_F(SettingsHosts, TheIdentityCardTurnsReadyAndCopiesTheCode) {
  serve_backup(BackupFault::Answers500);
  start();
  // The copy is told on the status line, and the end of the six-second LAN probe that every start
  // runs puts "Ready" there. The Send page's nearby tab says when that probe has ended, so the copy
  // comes after it.
  std::optional<ScreenObject> nearby;
  ASSERT_TRUE(wait_for_screen([&] {
    return (nearby = in_window("Nearby (0)", "radio button")).has_value();
  })) << boxes();
  click(*nearby);
  ASSERT_TRUE(
      wait_for_screen([&] { return !showing(tree, "No nearby devices found").empty(); }, 60s))
      << boxes();
  open_settings();
  // The card is at the top of the page, in view: its button says "Starting…" until the receive
  // service holds its code, which can take a while after start-up. Scrolling to find it would
  // leave it behind.
  std::optional<ScreenObject> button;
  ASSERT_TRUE(wait_for_screen(
      [&] { return (button = in_window("Copy identity code", "push button")).has_value(); }, 60s))
      << showing_names(tree) << lifecycle_text();
  picture("settings_hosts_identity_ready");
  const std::string code = home.read_settings()["remoteReceiveCode"];
  ASSERT_FALSE(code.empty());
  EXPECT_TRUE(primary->identity(code).has_value()) << code;
  EXPECT_TRUE(showing(tree, "Starting…", "push button").empty()) << boxes();
  click(*button);
  std::string copied;
  EXPECT_TRUE(wait_until([&] { return (copied = here("xclip -o -selection clipboard")) == code; }))
      << copied;
  EXPECT_TRUE(wait_for_screen([&] {
    return !showing(tree, "Text copied to the clipboard").empty();
  })) << boxes();
}

// The button checks when asked: while the manifest is on its way it reads "Checking for updates…",
// and once it names a newer version, "Update now".
TEST_F(SettingsHosts, TheUpdateButtonWalksFromACheckToUpdateNow) {
  serve_backup(BackupFault::Answers500);
  start();
  open_settings();
  // The start-up check found the running version: the button is idle.
  auto idle = scroll_to("Check for updates");
  ASSERT_TRUE(idle) << boxes();
  ASSERT_TRUE(wait_for_screen([&] {
    return !showing(tree, "You have the latest version.").empty();
  })) << boxes();
  idle = scroll_to("Check for updates");
  ASSERT_TRUE(idle) << boxes();
  picture("settings_hosts_update_idle");

  // A newer version, its manifest held back before its last piece while the button is looked at.
  updates->set(std::string(update::kManifestPath),
               {200, {{"Content-Type", "application/json"}}, manifest("99.0.0"), false, 200ms});
  updates->hold_bodies();
  const size_t asked = updates->requests().size();
  click(*idle);
  ASSERT_TRUE(wait_for_screen([&] {
    return updates->requests().size() > asked && !showing(tree, "Checking for updates…").empty();
  })) << boxes();
  EXPECT_TRUE(showing(tree, "Check for updates").empty()) << boxes();
  picture("settings_hosts_update_checking");
  updates->release_bodies();
  ASSERT_TRUE(wait_for_screen([&] {
    return !showing(tree, "Update now").empty() &&
           !showing(tree, "Update available: 99.0.0").empty();
  })) << boxes();
  EXPECT_TRUE(showing(tree, "Checking for updates…").empty()) << boxes();
  picture("settings_hosts_update_available");
}

}  // namespace
