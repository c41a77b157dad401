// The real desktop application on a display of its own: first start, single instance, the tray
// and its fallback, closing, and the remembered window.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <thread>

#include "desktop_lab.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

// find_window compares this with the whole window name, not with a part of it.
constexpr const char* kTitle = "RarorUvud";

// Waits until the main window is mapped and returns its id.
uint32_t shown_window(const Lab& lab) {
  std::optional<uint32_t> window;
  EXPECT_TRUE(wait_until([&] {
    window = find_window(lab.display(), kTitle);
    auto info = window ? window_info(lab.display(), *window) : std::nullopt;
    return info && info->viewable;
  })) << "the main window was never shown";
  // The expectation above does not end the test. After a timeout this is 0 if no window had the
  // title, or the id of a window that exists but is still unmapped.
  return window.value_or(0);
}

// The lifecycle log, for the message of a failed expectation.
std::string lifecycle_text(const Home& home) {
  std::string text;
  for (const auto& line : home.lifecycle()) text += line + "\n";
  return text;
}

// A window that no longer exists counts as not viewable, because window_info then has no value.
bool viewable(const Lab& lab, uint32_t window) {
  auto info = window_info(lab.display(), window);
  return info && info->viewable;
}

// With a tray host present, a first start on an empty home must create its settings, log its
// start-up steps in order and leave through the tray menu.
TEST(DesktopApp, FirstStartWritesItsSettingsAndQuitsFromTheTrayMenu) {
  Lab lab(true);
  Home home;
  Desktop desktop(lab, home);
  ASSERT_TRUE(desktop.wait_for_lifecycle(kShown)) << desktop.process().err();
  shown_window(lab);
  ASSERT_TRUE(desktop.wait_for_lifecycle("initial tray icon creation returned successfully"));
  // The icon docked in the tray, beside the main window.
  run(lab.display(), "import -window root " KAVRI_TEST_BINARY_DIR "/desktop_first_start.png");

  struct stat file {};
  // The mask drops the file type bits and leaves the permissions: only the owner may read or write
  // the file, which holds the receive secret.
  ASSERT_EQ(stat(home.settings_file().c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  auto settings = home.read_settings();
  EXPECT_EQ(settings["closeAction"], "tray");
  // regex_match covers the whole value, so exactly 64 lowercase hex digits pass and a longer
  // string does not.
  EXPECT_TRUE(std::regex_match(settings["remoteReceiveSecret"], std::regex("[0-9a-f]{64}")));
  EXPECT_TRUE(std::regex_match(settings["remoteReceiveCode"], std::regex("[A-Z0-9]{10}")));
  EXPECT_FALSE(settings["deviceId"].empty());
  EXPECT_EQ(settings["language"], "system");

  // The start-up decisions in their order.
  const std::vector<std::string> expected = {
      "process started; version=1.0.7; exe=",
      "child process job created with kill-on-close enabled",
      "window initialized; close_action=tray; tray_supported=true",
      "startup tray icon attempt; close_action=tray; independent_of_close_action=true",
      "tray icon build returned; id=",
      "initial tray icon creation returned successfully",
      "LAN receive service initialized; entering window event loop",
      kShown,
  };
  auto lines = home.lifecycle();
  // Finds the expected prefixes as a subsequence: `at` moves on only when the line matches the
  // next one wanted, so other lines may stand between them. Expecting A, B in the lines A, x, B
  // ends at 2, while B, A ends at 1 and names B as missing.
  size_t at = 0;
  for (const auto& line : lines)
    if (at < expected.size() && line.starts_with(expected[at])) ++at;
  EXPECT_EQ(at, expected.size()) << "missing: " << expected[std::min(at, expected.size() - 1)];

  ASSERT_TRUE(choose_quit_in_tray_menu(lab));
  EXPECT_EQ(desktop.wait_exit(10s), 0);
  // Read again after the exit, since the shutdown lines were not yet in the earlier copy.
  lines = home.lifecycle();
  EXPECT_EQ(starting_with(lines, "tray menu exit selected; shutdown queued").size(), 1u);
  EXPECT_EQ(
      starting_with(lines, "tray exit event found no active tasks; requesting shutdown").size(),
      1u);
  EXPECT_EQ(starting_with(lines, "UI run function completed cleanly").size(), 1u);
}

// Without a tray host a hidden window could not be brought back from an icon, so the application
// must fall back from "tray" to "exit" and closing must end it.
TEST(DesktopApp, WithoutATrayClosingTheWindowQuitsAndStoresItsPlace) {
  Lab lab(false);
  Home home;
  Desktop desktop(lab, home);
  ASSERT_TRUE(desktop.wait_for_lifecycle(kShown)) << desktop.process().err();
  uint32_t window = shown_window(lab);
  auto lines = home.lifecycle();
  auto failed = starting_with(lines, "initial tray icon creation failed: ");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_TRUE(failed[0].starts_with(
      "initial tray icon creation failed: could not create system tray icon: "))
      << failed[0];
  auto fallback = starting_with(lines, "tray icon unavailable; ");
  ASSERT_EQ(fallback.size(), 1u);
  EXPECT_TRUE(fallback[0].starts_with(
      "tray icon unavailable; close_action=tray; fallback_applied=true; reason=could not create "
      "system tray icon: "))
      << fallback[0];
  EXPECT_TRUE(fallback[0].ends_with("; shell=unsupported")) << fallback[0];
  // The fallback is stored as well as applied: the log line still names the configured "tray",
  // while the file already says "exit".
  EXPECT_EQ(home.read_settings()["closeAction"], "exit");

  // Taken before the request, so the measured time covers the whole way from the close message to
  // the end of the process.
  auto closed_at = std::chrono::steady_clock::now();
  ASSERT_TRUE(request_close(lab.display(), window));
  EXPECT_EQ(desktop.wait_exit(10s), 0);
  // The shutdown waits at most 2 s for the children, and the process's own teardown comes after
  // it: a loaded sanitizer build has taken just over a second for that, so the bound leaves room.
  // Its failure says which step took the time: the lifecycle log has their moments.
  EXPECT_LT(std::chrono::steady_clock::now() - closed_at, 6s)
      << test_support::read_file(home.lifecycle_log());
  lines = home.lifecycle();
  EXPECT_EQ(starting_with(lines, "close requested; selected_action=exit; ").size(), 1u);
  EXPECT_EQ(
      starting_with(lines, "close request selected exit; application shutdown started").size(), 1u);
  auto settings = home.read_settings();
  for (const char* key : {"windowX", "windowY", "windowWidth", "windowHeight"})
    EXPECT_FALSE(settings[key].empty()) << key;
}

// Both starts share one Home and with it the runtime folder, which is where the second one finds
// the first one's socket. Each runs in its own network namespace, but a Unix socket with a path is
// reached through the file system and so works across them.
TEST(DesktopApp, SecondStartHandsOverAndTheFirstShowsItsHiddenWindow) {
  Lab lab(true);
  Home home;
  Desktop first(lab, home);
  ASSERT_TRUE(first.wait_for_lifecycle(kShown)) << first.process().err();
  uint32_t window = shown_window(lab);
  ASSERT_TRUE(first.wait_for_lifecycle("initial tray icon creation returned successfully"));

  // With the close action "tray", closing hides the window and the application goes on.
  ASSERT_TRUE(request_close(lab.display(), window));
  ASSERT_TRUE(wait_until([&] { return !viewable(lab, window); })) << lifecycle_text(home);
  EXPECT_FALSE(first.process().exited());

  Desktop second(lab, home);
  EXPECT_EQ(second.wait_exit(30s), 0) << second.process().out() << second.process().err();
  EXPECT_EQ(
      starting_with(home.lifecycle(), "secondary instance forwarded activation and is exiting")
          .size(),
      1u);
  // The second process has already ended here, but the first handles the message in its own time,
  // so both the log line and the window are waited for.
  ASSERT_TRUE(first.wait_for_lifecycle("activation event polled; showing main window"));
  EXPECT_TRUE(wait_until([&] { return viewable(lab, window); }));
  EXPECT_FALSE(first.process().exited());
}

TEST(DesktopApp, AStaleSocketDoesNotBlockTheStart) {
  Lab lab(false);
  Home home;
  // A socket file left behind by a crashed instance: nothing listens on it.
  fs::path socket_path = home.runtime() / ("kavri-zori-" + std::to_string(getuid()) + ".sock");
  // bind() creates the socket file and close() does not remove it. What stays is a path that
  // exists but refuses connections, just as after a crash.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure is zeroed and at most size - 1 bytes are copied, so the path stays terminated.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
  ASSERT_TRUE(fs::exists(socket_path));

  Desktop desktop(lab, home);
  EXPECT_TRUE(desktop.wait_for_lifecycle(kShown)) << desktop.process().err();
  EXPECT_FALSE(desktop.process().exited());
}

// A Unix socket address on Linux holds 108 bytes of path. The folder name alone has 120
// characters, which is fine for a file name but too long for the address.
TEST(DesktopApp, ASocketPathTooLongForTheSystemEndsTheStartWithOneErrorLine) {
  Lab lab(false);
  Home home;
  fs::path deep = home.runtime() / std::string(120, 'd');
  fs::create_directories(deep);
  // Private to its owner, as a runtime folder should be, so that the length is the only thing
  // wrong with it.
  fs::permissions(deep, fs::perms::owner_all, fs::perm_options::replace);
  // Has to be set before the Desktop is built, because its constructor reads it for
  // XDG_RUNTIME_DIR.
  home.runtime_override = deep.string();
  Desktop desktop(lab, home);
  EXPECT_EQ(desktop.wait_exit(30s), 1);
  const std::string& out = desktop.process().out();
  EXPECT_TRUE(out.starts_with("ERROR: create single-instance activation socket: ")) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

TEST(DesktopApp, TheWindowReopensWhereItWasAndNeverSmallerThanItsMinimum) {
  struct Case {
    std::map<std::string, std::string> stored;
    int x, y, width, height;
  };
  // The first case is above the minimum and comes back unchanged. The second asks for 300 by 100
  // and gets 720 by 440, while its position is kept.
  const Case cases[] = {
      {{{"windowX", "40"}, {"windowY", "50"}, {"windowWidth", "900"}, {"windowHeight", "600"}},
       40,
       50,
       900,
       600},
      {{{"windowX", "10"}, {"windowY", "20"}, {"windowWidth", "300"}, {"windowHeight", "100"}},
       10,
       20,
       720,
       440},
  };
  Lab lab(false);
  for (const auto& c : cases) {
    // The display is shared, but each case has a new home, so no place saved by the case before
    // can leak in.
    Home home;
    auto settings = c.stored;
    settings["closeAction"] = "exit";
    home.write_settings(settings);
    Desktop desktop(lab, home);
    ASSERT_TRUE(desktop.wait_for_lifecycle(kShown)) << desktop.process().err();
    uint32_t window = shown_window(lab);
    auto info = window_info(lab.display(), window);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->x, c.x);
    EXPECT_EQ(info->y, c.y);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    ASSERT_TRUE(request_close(lab.display(), window));
    EXPECT_EQ(desktop.wait_exit(10s), 0) << lifecycle_text(home);
  }

  // Moved and resized by the user, the window reopens there after a restart.
  Home home;
  home.write_settings({{"closeAction", "exit"}});
  {
    // The inner scope ends the first run completely before the restart below uses the same home.
    Desktop desktop(lab, home);
    ASSERT_TRUE(desktop.wait_for_lifecycle(kShown)) << desktop.process().err();
    uint32_t window = shown_window(lab);
    // 810 by 505 is above the minimum of 720 by 440, so the size seen after the restart is the
    // stored one and not a corrected one.
    run(lab.display(), "xdotool windowmove " + std::to_string(window) + " 123 77 windowsize " +
                           std::to_string(window) + " 810 505");
    // The place is saved while the application runs. One value of the move and one of the resize
    // are awaited, so the window is not closed before both changes have been noticed.
    ASSERT_TRUE(wait_until([&] {
      auto stored = home.read_settings();
      return stored["windowX"] == "123" && stored["windowWidth"] == "810";
    }));
    ASSERT_TRUE(request_close(lab.display(), window));
    EXPECT_EQ(desktop.wait_exit(10s), 0) << lifecycle_text(home);
  }
  Desktop desktop(lab, home);
  ASSERT_TRUE(desktop.wait_for_lifecycle(kShown)) << desktop.process().err();
  auto info = window_info(lab.display(), shown_window(lab));
  ASSERT_TRUE(info) << lifecycle_text(home);
  EXPECT_EQ(info->x, 123);
  EXPECT_EQ(info->y, 77);
  EXPECT_EQ(info->width, 810);
  EXPECT_EQ(info->height, 505);
}

}  // namespace
