// What the Settings page's values do in the running application: the device name in the LAN
// announcement and in the receive service's environment, discovery's goodbye, auto-accept and
// notifications for a real sender, the receive service's network flags after an idle restart,
// what closing the window does, and theme and language on the other pages. The desktop, its
// engine children, the sender and a listener for the announcements share one network namespace
// with loopback and a link that leads nowhere; the pointer and keys change the values.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "accessible_tree.h"
#include "desktop_lab.h"
#include "discovery_listener.h"
#include "support/files_and_tickets.h"
#include "support/headless_desktop.h"
#include "support/netns.h"
#include "support/process.h"
#include "ui/discovery/discovery_datagrams.h"
#include "ui/settings/settings_file.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

// What one process of the receive service was started with.
struct ServiceChild {
  pid_t pid = 0;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;

  bool has(const std::string& arg) const {
    return std::find(args.begin(), args.end(), arg) != args.end();
  }
  // The arguments that follow each `flag`.
  std::vector<std::string> after(const std::string& flag) const {
    std::vector<std::string> values;
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == flag) values.push_back(args[i + 1]);
    return values;
  }
};

std::map<std::string, std::string> process_environment(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::map<std::string, std::string> env;
  for (std::string entry; std::getline(in, entry, '\0');) {
    auto equals = entry.find('=');
    if (equals != std::string::npos) env[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  return env;
}

class SettingsActs : public testing::Test {
 protected:
  void SetUp() override {
    if (auto why = netns::impossible({"xdotool", "import"}); !why.empty()) GTEST_SKIP() << why;
    ns = "kzset" + netns::unique_tag();
    ASSERT_TRUE(spaces.add(ns)) << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " link set lo multicast on")) << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " route add 224.0.0.0/4 dev lo")) << spaces.failure();
    // LAN-only receiving wants a local network besides loopback: a link whose two ends both lie
    // in the namespace, so it leads nowhere else.
    ASSERT_TRUE(spaces.run("ip -n " + ns + " link add kzlan0 type veth peer name kzlan1"))
        << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " addr add 10.79.0.1/24 dev kzlan0"))
        << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " link set kzlan0 up")) << spaces.failure();
    ASSERT_TRUE(spaces.run("ip -n " + ns + " link set kzlan1 up")) << spaces.failure();
    listener = std::make_unique<DiscoveryListener>(ns);
    ASSERT_TRUE(listener->ready());
    fs::create_directories(inbox);
    screen_reader = std::make_unique<AccessibilityBus>(lab);
  }

  void TearDown() override {
    peers.clear();
    desktop.reset();
  }

  // Starts the desktop over what the settings file holds, with the given values written over it.
  void start(const std::map<std::string, std::string>& changes) {
    auto settings = home.read_settings();
    for (const auto& [key, value] : changes) settings[key] = value;
    home.write_settings(settings);
    const size_t before = starting_with(home.lifecycle(), kShown).size();
    desktop = std::make_unique<Desktop>(lab, home, screen_reader->env(), ns);
    ASSERT_TRUE(wait_until([&] {
      desktop->process().pump(1ms);
      return starting_with(home.lifecycle(), kShown).size() > before;
    })) << desktop->process().err();
    std::string geometry;
    ASSERT_TRUE(wait_until([&] {
      geometry = here("xdotool search --onlyvisible --name '^RarorUvud$' getwindowgeometry %@");
      return geometry.find("Position: 0,0") != std::string::npos &&
             geometry.find("Geometry: " + std::to_string(kWidth) + "x" + std::to_string(kHeight)) !=
                 std::string::npos;
    })) << geometry;
  }

  void column_pictures(const std::string& name);
  // Opens a page from the rail, then takes the pointer off the window, so that no hover colour
  // or tooltip is in the pictures that follow.
  void open_page(int rail_y) {
    click(86, rail_y);
    EXPECT_EQ(here("xdotool mousemove 1220 400"), "");
    settle(700ms);
  }
  // Waits at least `at_least`, then until two pictures of the screen a moment apart are the same:
  // a page switch, a scroll or a list that opens has come to rest however slowly the machine
  // draws it. A screen that keeps changing (a blinking text cursor) ends the wait after 3 s.
  // Tests of other processes settle at the same time in the same folder: each its own picture.
  static std::string settle_name() { return "settle-" + std::to_string(::getpid()); }
  void settle(std::chrono::milliseconds at_least) {
    std::this_thread::sleep_for(at_least);
    QImage last = picture(settle_name());
    wait_until(
        [&] {
          std::this_thread::sleep_for(150ms);
          QImage now = picture(settle_name());
          bool same = now == last;
          last = std::move(now);
          return same;
        },
        3s);
  }
  std::string here(const std::string& command) { return run_apart(lab.display(), command, ns); }

  QImage picture(const std::string& name) {
    const std::string file = std::string(KAVRI_TEST_BINARY_DIR "/") + name + ".png";
    EXPECT_EQ(here("import -window root " + file), "");
    return QImage(QString::fromStdString(file));
  }

  void click(int x, int y) {
    EXPECT_EQ(here("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"),
              "");
  }

  // The pid of the newest receive service process after `after` of them, once it runs.
  std::optional<ServiceChild> service(size_t after) {
    std::optional<ServiceChild> found;
    wait_until([&] {
      auto started = starting_with(home.lifecycle(), kServiceStarted);
      if (started.size() <= after) return false;
      ServiceChild child;
      child.pid = pid_t(std::stol(started.back().substr(std::string(kServiceStarted).size())));
      child.args = test_support::process_arguments(child.pid);
      child.env = process_environment(child.pid);
      if (child.args.empty() || child.env.empty()) return false;
      found = std::move(child);
      return true;
    });
    return found;
  }
  size_t services_started() { return starting_with(home.lifecycle(), kServiceStarted).size(); }

  test_support::Child& sender(const std::string& ticket, const fs::path& file) {
    test_support::ProcessSpec spec =
        test_support::engine({"send", ticket, file.string(), "--no-relay"});
    spec.env["XDG_DATA_HOME"] = peer_home.path();
    spec.env["XDG_CONFIG_HOME"] = peer_home.path();
    spec.env["HOME"] = peer_home.path();
    spec.timeout = 40s;
    peers.push_back(std::make_unique<test_support::Child>(netns::inside(ns, spec)));
    return *peers.back();
  }

  fs::path source_file(const std::string& name, size_t size, unsigned seed) {
    fs::path file = fs::path(source.path()) / name;
    test_support::write_file(file, test_support::random_bytes(size, seed));
    return file;
  }

  std::vector<std::string> notifications() {
    return test_support::read_lines(lab.notification_record());
  }

  std::string lifecycle_text() {
    std::string text;
    for (const auto& line : home.lifecycle()) text += line + "\n";
    return text;
  }
  // The lifecycle log and every child's log, for the message of a failed expectation.
  std::string logs_text() {
    std::string text = lifecycle_text();
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(home.data_dir() / "logs", ignored))
      if (entry.path().filename().string().find("lifecycle") == std::string::npos)
        text += entry.path().string() + ":\n" + test_support::read_file(entry.path()) + "\n";
    return text;
  }

  // Turns the wheel over the page, two notches at a time, until the object (of this role, unless
  // 0) lies inside the window and stays where it is between two readings of the screen.
  std::optional<AccessibleNode> scroll_to(const std::string& name, uint32_t role = 0) {
    std::optional<AccessibleNode> last;
    for (int notch = 0; notch < 40; ++notch) {
      std::optional<AccessibleNode> now;
      for (const auto& node : screen_reader->showing())
        if (node.name == name && (role == 0 || node.role == role) && node.y >= 60 &&
            node.y + node.height <= kHeight - 100 && node.x >= 170) {
          now = node;
          break;
        }
      if (now && last && now->x == last->x && now->y == last->y) return now;
      last = now;
      if (!now) here("xdotool mousemove 660 400 click --repeat 2 5");
    }
    return std::nullopt;
  }

  Lab lab{true};
  // Finds controls whose place depends on how far the page scrolled.
  std::unique_ptr<AccessibilityBus> screen_reader;
  netns::Namespaces spaces;
  std::string ns;
  std::unique_ptr<DiscoveryListener> listener;
  Home home;
  fs::path inbox = home.home() / "inbox";
  test_support::TempDir source, peer_home;
  std::unique_ptr<Desktop> desktop;
  std::vector<std::unique_ptr<test_support::Child>> peers;
};

// Where the Settings page's controls are at 1160 x 790 with the page scrolled to its top; found on
// the real window's picture.
constexpr int kNameField[2] = {700, 147};
constexpr int kDiscoverySwitch[2] = {1084, 249};
// With LAN only, the one-line note stands where the identity code was.
constexpr int kDiscoverySwitchLanOnly[2] = {1084, 228};
constexpr int kAutoAcceptSwitch[2] = {1084, 483};
constexpr int kNotificationsSwitch[2] = {1084, 593};
// With LAN only, a row shorter than the identity code's above them.
constexpr int kDarkSegmentLanOnly[2] = {987, 625};
constexpr int kLanguageComboLanOnly[2] = {992, 725};
// A point of the page's own background, right of the Send page's content.
constexpr int kPagePixel[2] = {1150, 300};

const std::map<std::string, std::string> kFirstStart = {{"deviceName", "Desk Ü 7"},
                                                        {"allowLanDiscovery", "true"},
                                                        {"autoAcceptRequests", "true"},
                                                        {"notifications", "true"},
                                                        {"connectionMode", "direct"},
                                                        {"transferLogsEnabled", "false"},
                                                        {"recvRendezvous", "http://127.0.0.1:9"},
                                                        {"sendRendezvous", "http://127.0.0.1:9"},
                                                        {"closeAction", "tray"},
                                                        {"language", "en"},
                                                        {"theme", "light"},
                                                        {"windowX", "0"},
                                                        {"windowY", "0"},
                                                        {"windowWidth", std::to_string(kWidth)},
                                                        {"windowHeight", std::to_string(kHeight)}};

// First start: the stored name is announced and given to the receive service, a sender's file
// lands unasked with a notification, and the window hides to the tray on close. On the page the
// name changes (an idle restart of the service under the new name), auto-accept, notifications
// and discovery go off (a goodbye, then silence). The second start keeps all of it: no
// announcement, a sender waits unanswered with no notification, LAN-only and a log file for the
// service; discovery on again announces the new name.
TEST_F(SettingsActs, NameDiscoveryAutoAcceptNotificationsAndCloseChoiceAct) {
  auto first = kFirstStart;
  first["recvOut"] = inbox.string();
  start(first);
  const std::string device_id = home.read_settings()["deviceId"];
  ASSERT_FALSE(device_id.empty());
  auto child = service(0);
  ASSERT_TRUE(child) << logs_text();
  EXPECT_EQ(child->env["KAVRI_DEVICE_NAME"], "Desk Ü 7");
  EXPECT_TRUE(child->has("--no-relay"));
  EXPECT_FALSE(child->has("--lan-only"));
  EXPECT_FALSE(child->has("--log"));
  EXPECT_TRUE(child->after("--relay-url").empty());
  auto announced = listener->announcement("Desk Ü 7");
  ASSERT_TRUE(announced) << listener->heard().size() << " datagrams";
  EXPECT_EQ(announced->device_id, device_id);

  // Auto-accept and notifications on: the file lands unasked and the user is told.
  const fs::path first_file = source_file("first.bin", 90000, 3);
  auto sent = sender(announced->ticket.value_or(""), first_file).wait(30s);
  EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
  EXPECT_EQ(test_support::read_file(inbox / "first.bin"), test_support::read_file(first_file));
  EXPECT_TRUE(wait_until([&] { return !notifications().empty(); }, 10s));
  const size_t told = notifications().size();

  // A new name through the field and Return: the idle service restarts under it.
  open_page(kSettingsEntryY);
  picture("settings_acts_page_light_en");
  click(kNameField[0], kNameField[1]);
  EXPECT_EQ(here("xdotool key ctrl+a && xdotool type --delay 20 'Studio 9' && xdotool key Return"),
            "");
  auto renamed = service(1);
  ASSERT_TRUE(renamed) << logs_text();
  EXPECT_NE(renamed->pid, child->pid);
  EXPECT_EQ(renamed->env["KAVRI_DEVICE_NAME"], "Studio 9");
  EXPECT_TRUE(renamed->has("--no-relay"));
  listener->clear();
  EXPECT_TRUE(listener->announcement("Studio 9"));
  EXPECT_TRUE(wait_until([&] { return home.read_settings()["deviceName"] == "Studio 9"; }));

  click(kAutoAcceptSwitch[0], kAutoAcceptSwitch[1]);
  click(kNotificationsSwitch[0], kNotificationsSwitch[1]);
  EXPECT_TRUE(wait_until([&] {
    auto saved = home.read_settings();
    return saved["autoAcceptRequests"] == "false" && saved["notifications"] == "false";
  }));
  // Discovery off: one goodbye, then silence over more than two announcement periods.
  listener->clear();
  click(kDiscoverySwitch[0], kDiscoverySwitch[1]);
  EXPECT_TRUE(wait_until(
      [&] {
        auto ids = listener->goodbyes();
        return std::find(ids.begin(), ids.end(), device_id) != ids.end();
      },
      5s));
  EXPECT_TRUE(wait_until([&] { return home.read_settings()["allowLanDiscovery"] == "false"; }));
  listener->clear();
  std::this_thread::sleep_for(4500ms);
  EXPECT_EQ(listener->announcements(), 0u);

  // "tray": closing hides the window and the application stays.
  auto window = find_window(lab.display(), "RarorUvud");
  ASSERT_TRUE(window);
  ASSERT_TRUE(request_close(lab.display(), *window));
  EXPECT_TRUE(wait_until(
      [&] {
        auto info = window_info(lab.display(), *window);
        return info && !info->viewable;
      },
      5s));
  EXPECT_FALSE(desktop->wait_exit(1s).has_value());
  ASSERT_TRUE(choose_quit_in_tray_menu(lab));
  EXPECT_EQ(desktop->wait_exit(15s), 0) << desktop->process().err() << lifecycle_text();

  // Second start: what the page chose is back, with LAN only and transfer logs from the file.
  auto saved = home.read_settings();
  EXPECT_EQ(saved["deviceName"], "Studio 9");
  EXPECT_EQ(saved["allowLanDiscovery"], "false");
  const size_t services = services_started();
  listener->clear();
  start({{"connectionMode", "lan"}, {"transferLogsEnabled", "true"}, {"closeAction", "exit"}});
  auto second = service(services);
  ASSERT_TRUE(second) << logs_text();
  EXPECT_EQ(second->env["KAVRI_DEVICE_NAME"], "Studio 9");
  EXPECT_TRUE(second->has("--lan-only"));
  EXPECT_FALSE(second->has("--no-relay"));
  ASSERT_EQ(second->after("--log").size(), 1u);
  EXPECT_TRUE(second->after("--log")[0].starts_with((home.data_dir() / "logs").string()));
  std::this_thread::sleep_for(4500ms);
  EXPECT_EQ(listener->announcements(), 0u);

  open_page(kSettingsEntryY);
  picture("settings_acts_page_lan_en");
  click(kDiscoverySwitchLanOnly[0], kDiscoverySwitchLanOnly[1]);
  auto again = listener->announcement("Studio 9");
  ASSERT_TRUE(again);
  EXPECT_TRUE(wait_until([&] { return home.read_settings()["allowLanDiscovery"] == "true"; }));

  // Auto-accept off: the sender waits for an answer no one gives; notifications off: no Notify.
  const fs::path second_file = source_file("second.bin", 90000, 4);
  test_support::Child& waiting = sender(again->ticket.value_or(""), second_file);
  std::this_thread::sleep_for(5s);
  EXPECT_FALSE(waiting.exited());
  EXPECT_FALSE(fs::exists(inbox / "second.bin"));
  EXPECT_EQ(notifications().size(), told);

  // "exit": closing quits.
  window = find_window(lab.display(), "RarorUvud");
  ASSERT_TRUE(window);
  ASSERT_TRUE(request_close(lab.display(), *window));
  EXPECT_EQ(desktop->wait_exit(15s), 0) << desktop->process().err() << lifecycle_text();
  EXPECT_FALSE(fs::exists(inbox / "second.bin"));
}

// The Settings column from its top down, one picture per screenful, kept under the build folder.
// The page scrolls by the wheel over its middle.
void SettingsActs::column_pictures(const std::string& name) {
  here("xdotool mousemove 660 400 click --repeat 30 4");
  settle(350ms);
  for (int screenful = 1; screenful <= 4; ++screenful) {
    picture(name + "_" + std::to_string(screenful));
    here("xdotool mousemove 660 400 click --repeat 5 5");
    settle(350ms);
  }
  here("xdotool mousemove 660 400 click --repeat 30 4");
  settle(350ms);
}

// A connection mode chosen on the page restarts the idle receive service with that mode's flags;
// the theme and the language chosen there recolour and retranslate the other pages at once, and
// both are back after a restart.
TEST_F(SettingsActs, ModeThemeAndLanguageChangeTheServiceAndEveryPageAtOnce) {
  auto first = kFirstStart;
  first["recvOut"] = inbox.string();
  first["connectionMode"] = "auto";
  first["recvRelay"] = "https://relay-a.test:7443\nhttps://relay-b.test:7443";
  first["closeAction"] = "exit";
  start(first);
  auto child = service(0);
  ASSERT_TRUE(child) << logs_text();
  EXPECT_EQ(child->after("--relay-url"),
            (std::vector<std::string>{"https://relay-a.test:7443/", "https://relay-b.test:7443/"}));
  EXPECT_FALSE(child->has("--no-relay"));
  EXPECT_FALSE(child->has("--lan-only"));

  open_page(kSettingsEntryY);
  column_pictures("settings_column_light_en");
  // "LAN only", more than a screenful down. How far the wheel scrolls depends on how fast its
  // steps arrive, and the screen reader also names an option the page has clipped below its
  // edge, where a click lands on the footer: the option is clicked only once it lies inside the
  // window and stays there, reached from the top of the page a few notches at a time.
  here("xdotool mousemove 660 400 click --repeat 30 4");
  settle(600ms);
  auto lan_only = scroll_to("LAN only");
  ASSERT_TRUE(lan_only) << screen_reader->dump();
  settle(600ms);
  picture("settings_acts_modes");
  click(lan_only->centre_x(), lan_only->centre_y());
  auto restarted = service(1);
  ASSERT_TRUE(restarted) << logs_text();
  EXPECT_TRUE(restarted->has("--lan-only"));
  EXPECT_TRUE(restarted->after("--relay-url").empty());
  EXPECT_TRUE(wait_until([&] { return home.read_settings()["connectionMode"] == "lan"; }));

  // Light: the Send page is white; dark chosen on Settings, it is dark at once.
  open_page(kSendEntryY);
  const QColor light_send =
      picture("settings_acts_send_light_en").pixelColor(kPagePixel[0], kPagePixel[1]);
  const QImage english_rail = picture("settings_acts_send_light_en").copy(0, 60, 170, 200);
  open_page(kSettingsEntryY);
  here("xdotool mousemove 660 400 click --repeat 30 4");
  settle(600ms);
  click(kDarkSegmentLanOnly[0], kDarkSegmentLanOnly[1]);
  EXPECT_TRUE(wait_until([&] { return home.read_settings()["theme"] == "dark"; }));
  click(kLanguageComboLanOnly[0], kLanguageComboLanOnly[1]);
  settle(500ms);
  // The list opened under the pointer goes again; on the closed box, the key above English picks
  // Simplified Chinese.
  EXPECT_EQ(here("xdotool key Escape && xdotool key Up"), "");
  EXPECT_TRUE(wait_until([&] { return home.read_settings()["language"] == "zh-CN"; }));
  settle(500ms);
  column_pictures("settings_column_dark_zh");
  open_page(kSendEntryY);
  QImage dark_send = picture("settings_acts_send_dark_zh");
  EXPECT_EQ(light_send, QColor("#ffffff"));
  EXPECT_EQ(dark_send.pixelColor(kPagePixel[0], kPagePixel[1]), QColor("#182229"));
  EXPECT_NE(dark_send.copy(0, 60, 170, 200), english_rail) << "the rail kept its English";

  auto window = find_window(lab.display(), "RarorUvud");
  ASSERT_TRUE(window);
  ASSERT_TRUE(request_close(lab.display(), *window));
  EXPECT_EQ(desktop->wait_exit(15s), 0) << desktop->process().err() << lifecycle_text();

  // Back after a restart: dark and Chinese from the first picture, the service LAN-only.
  const size_t services = services_started();
  start({});
  auto again = service(services);
  ASSERT_TRUE(again) << logs_text();
  EXPECT_TRUE(again->has("--lan-only"));
  open_page(kSendEntryY);
  QImage restarted_send = picture("settings_acts_send_dark_zh_restarted");
  EXPECT_EQ(restarted_send.pixelColor(kPagePixel[0], kPagePixel[1]), QColor("#182229"));
  EXPECT_EQ(restarted_send.copy(0, 60, 170, 200), dark_send.copy(0, 60, 170, 200));
  window = find_window(lab.display(), "RarorUvud");
  ASSERT_TRUE(window);
  ASSERT_TRUE(request_close(lab.display(), *window));
  EXPECT_EQ(desktop->wait_exit(15s), 0) << desktop->process().err() << lifecycle_text();
}

// How many pixels right of the rail have exactly this colour: the accent-coloured parts of a page,
// since anti-aliased edges and the accent's tints are other colours.
int pixels_of(const QImage& screen, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < kHeight && y < screen.height(); ++y)
    for (int x = 172; x < kWidth && x < screen.width(); ++x)
      count += screen.pixelColor(x, y) == colour;
  return count;
}

// An accent chosen in the picker recolours every page at once: what was teal on each page is
// terracotta now, and no pixel of the old accent is left.
TEST_F(SettingsActs, AnAccentChosenOnThePageRecoloursEveryPageAtOnce) {
  auto first = kFirstStart;
  first["recvOut"] = inbox.string();
  first["closeAction"] = "exit";
  first["accentTheme"] = "teal";
  start(first);
  const QColor teal("#0f766e"), terracotta("#c05621");
  constexpr int kPages = 5;
  std::vector<int> before(kPages);
  for (int entry = 0; entry < kPages; ++entry) {
    open_page(65 + entry * 40 + 18);
    before[entry] = pixels_of(picture("settings_accent_teal_" + std::to_string(entry)), teal);
    EXPECT_GT(before[entry], 0) << "page " << entry << " shows no accent";
  }

  // The picker from the Settings page: the chooser is the control right of its title. The page
  // scrolls until it stands high enough for the list that opens under it to fit in the window.
  std::optional<AccessibleNode> chooser;
  for (int notch = 0; notch < 12; ++notch) {
    chooser.reset();
    for (const auto& node : screen_reader->showing())
      if (node.name == "Accent color" && (!chooser || node.x > chooser->x)) chooser = node;
    if (!chooser || chooser->y < 400) break;
    here("xdotool mousemove 660 400 click 5");
    settle(300ms);
  }
  ASSERT_TRUE(chooser && chooser->y < 400) << screen_reader->dump();
  click(chooser->centre_x(), chooser->centre_y());
  auto option = screen_reader->wait_for("Terracotta Orange", kRolePushButton);
  ASSERT_TRUE(option) << screen_reader->dump();
  click(option->centre_x(), option->centre_y());
  EXPECT_TRUE(wait_until([&] { return home.read_settings()["accentTheme"] == "orange"; }));
  EXPECT_EQ(here("xdotool mousemove 1220 400"), "");
  settle(500ms);
  const QImage settings_page = picture("settings_accent_terracotta_settings");
  EXPECT_EQ(pixels_of(settings_page, teal), 0);
  EXPECT_GT(pixels_of(settings_page, terracotta), 0);
  for (int entry = 0; entry < kPages; ++entry) {
    open_page(65 + entry * 40 + 18);
    const QImage screen = picture("settings_accent_terracotta_" + std::to_string(entry));
    EXPECT_EQ(pixels_of(screen, teal), 0) << "page " << entry;
    EXPECT_GT(pixels_of(screen, terracotta), 0) << "page " << entry;
  }
  auto window = find_window(lab.display(), "RarorUvud");
  ASSERT_TRUE(window);
  ASSERT_TRUE(request_close(lab.display(), *window));
  EXPECT_EQ(desktop->wait_exit(15s), 0) << desktop->process().err() << lifecycle_text();
}

// The sending scheme "documents" edited on the page, its wildcard patterns typed anew: a folder
// sent from the Send page to a real receiver leaves out what the edited scheme excludes (the
// built-in extensions it kept, the new patterns) and carries what only the replaced pattern
// excluded.
TEST_F(SettingsActs, AnEditedSendingSchemeFiltersAFolderSend) {
  const fs::path folder = home.home() / "outbox" / "project";
  const std::map<std::string, std::string> files = {
      {"keep.txt", "kept"},                  // no rule
      {"old.tmp", "excluded by extension"},  // the scheme's own extensions, unchanged
      {"run.log", "excluded by a new pattern"},
      {"sub/draft-2.txt", "excluded by a new pattern, deeper down"},
      {"sub/notes.txt", "kept, deeper down"},
      {"~$report.doc", "excluded only by the pattern that was replaced"}};
  for (const auto& [name, text] : files) {
    fs::create_directories((folder / name).parent_path());
    test_support::write_file(folder / name, text);
  }
  // A desktop without a screen, found by LAN discovery, that takes what comes unasked.
  test_support::HeadlessDesktop receiver(ns,
                                         {{"deviceName", "Receiver Q"},
                                          {"connectionMode", "direct"},
                                          {"allowLanDiscovery", "true"},
                                          {"autoAcceptRequests", "true"},
                                          {"language", "en"}},
                                         90s);
  auto first = kFirstStart;
  first["recvOut"] = inbox.string();
  first["closeAction"] = "exit";
  first["folderFilterSelected"] = "documents";
  first["folderFilterEditorSelected"] = "documents";
  first["sendQuickGuideDismissed"] = "true";
  first["stagingQuickGuideDismissed"] = "true";
  start(first);

  // The patterns behind "Advanced rules", typed anew over the scheme's own.
  open_page(kSettingsEntryY);
  auto advanced = scroll_to("Advanced rules", kRolePushButton);
  ASSERT_TRUE(advanced) << screen_reader->dump();
  click(advanced->centre_x(), advanced->centre_y());
  ASSERT_TRUE(scroll_to("Wildcard patterns")) << screen_reader->dump();
  std::optional<AccessibleNode> field;
  ASSERT_TRUE(wait_until([&] {
    for (const auto& node : screen_reader->showing())
      if (node.role == kRoleText && node.text == "~$*") field = node;
    return field.has_value();
  })) << screen_reader->dump();
  click(field->centre_x(), field->centre_y());
  EXPECT_EQ(here("xdotool key ctrl+a && xdotool type --delay 20 '*.log, draft-*'"), "");
  ASSERT_TRUE(wait_until([&] {
    const std::string overrides = home.read_settings()["folderFilterOverrides"];
    return overrides.find("draft-*") != std::string::npos &&
           overrides.find("~$*") == std::string::npos;
  })) << home.read_settings()["folderFilterOverrides"];
  picture("settings_scheme_edited");

  // The Send page: the receiver, the folder through the folder dialog, Send.
  open_page(kSendEntryY);
  auto nearby = screen_reader->wait_for("Nearby (1)", kRoleRadioButton, 20s);
  ASSERT_TRUE(nearby) << screen_reader->dump() << receiver.output();
  click(nearby->centre_x(), nearby->centre_y());
  auto device = screen_reader->wait_for("Receiver Q");
  ASSERT_TRUE(device) << screen_reader->dump() << receiver.output();
  click(device->centre_x(), device->centre_y());
  auto add_folder = screen_reader->wait_for("Add folder");
  ASSERT_TRUE(add_folder) << screen_reader->dump();
  click(add_folder->centre_x(), add_folder->centre_y());
  ASSERT_TRUE(wait_window(lab.display(), "Choose a folder to send"));
  settle(300ms);
  // The dialog's file name field has the focus: the folder's own path and Return choose it.
  EXPECT_EQ(here("xdotool type --delay 20 '" + folder.string() + "'"), "");
  settle(300ms);
  picture("settings_scheme_folder_dialog");
  EXPECT_EQ(here("xdotool key Return"), "");
  ASSERT_TRUE(wait_window(lab.display(), "Choose a folder to send", false));
  // The folder in the list: the footer counts one item, and the action bar's Send is the lowest.
  std::optional<AccessibleNode> send;
  ASSERT_TRUE(wait_until([&] {
    bool counted = false;
    send.reset();
    for (const auto& node : screen_reader->showing()) {
      counted = counted || node.name.starts_with("1 item");
      if (node.name == "Send" && node.x > 900 && (!send || node.y > send->y)) send = node;
    }
    return counted && send;
  })) << screen_reader->dump();
  settle(300ms);
  picture("settings_scheme_send_list");
  click(send->centre_x(), send->centre_y());

  const std::set<std::string> expected = {"project/keep.txt", "project/sub/notes.txt",
                                          "project/~$report.doc"};
  std::set<std::string> arrived;
  EXPECT_TRUE(wait_until(
      [&] {
        arrived = test_support::files_below(receiver.inbox());
        return arrived == expected;
      },
      30s))
      << [&] {
           std::string names;
           for (const auto& name : arrived) names += name + "\n";
           return names + logs_text() + receiver.output();
         }();
  for (const auto& name : expected)
    EXPECT_EQ(test_support::read_file(receiver.inbox() / name),
              files.at(name.substr(std::string("project/").size())))
        << name;
  picture("settings_scheme_sent");
  // The files are on disk before the sender hears the verdict: a close before its child ends
  // finds the send still running and asks first.
  ASSERT_TRUE(desktop->wait_for_lifecycle("child process exited; key=send:", 30s))
      << lifecycle_text();
  auto window = find_window(lab.display(), "RarorUvud");
  ASSERT_TRUE(window);
  ASSERT_TRUE(request_close(lab.display(), *window));
  EXPECT_EQ(desktop->wait_exit(15s), 0) << desktop->process().err() << lifecycle_text();
  // Nothing else arrives after the send has ended.
  EXPECT_EQ(test_support::files_below(receiver.inbox()), expected);
}

}  // namespace
