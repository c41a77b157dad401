/*
 * Runs the real desktop in a network namespace of its own and drives it the way a user would.
 * SetUp builds the accessibility bus, the namespace and the identity service fake; start needs all
 * three, writes the settings, launches the desktop and waits until its window can be read and
 * clicked. The helpers then look objects up through the accessibility bus, act with xdotool at the
 * screen positions found, and poll because the window answers later. stop leaves the home folder
 * and the fake in place, so a test can start the desktop again on the settings of the run before.
 */
#include "dialogs_lab.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

namespace desktop_lab {
namespace fs = std::filesystem;

// An unset variable and an empty one both fall back to the test binary folder.
std::string screenshot_dir() {
  const char* dir = std::getenv("KAVRI_SCREENSHOT_DIR");
  return dir && *dir ? dir : KAVRI_TEST_BINARY_DIR;
}

// setns moves only the calling thread, so a short-lived thread enters and the caller stays in its
// own namespace. The join lets `work` capture locals by reference and makes `entered` readable
// afterwards. `work` must not throw: an exception leaving a std::thread ends the process.
void in_namespace(const std::string& ns, const std::function<void()>& work) {
  bool entered = false;
  std::thread([&] {
    int fd = ::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    entered = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0) ::close(fd);
    if (entered) work();
  }).join();
  if (!entered) throw std::runtime_error("cannot enter the network namespace " + ns);
}

std::unique_ptr<fakes::FakeRendezvous> rendezvous_in(const std::string& ns) {
  std::unique_ptr<fakes::FakeRendezvous> fake;
  in_namespace(ns, [&] { fake = std::make_unique<fakes::FakeRendezvous>(); });
  return fake;
}

bool drawn_in(const QImage& screen, const AccessibleNode& node, const QColor& colour) {
  // Smoothed strokes of small text mix the colour with the background: a pixel counts when its
  // hue is near the colour's and it is clearly coloured, not grey.
  int close = 0;
  // Clamping to the picture covers a node partly off screen, and a picture that failed to load,
  // whose size is 0 by 0, counts no pixels.
  for (int y = std::max(0, node.y); y < std::min(screen.height(), node.y + node.height); ++y)
    for (int x = std::max(0, node.x); x < std::min(screen.width(), node.x + node.width); ++x) {
      QColor pixel = screen.pixelColor(x, y);
      if (pixel.hsvSaturation() < 90) continue;
      // Hue is a circle of 360 degrees: a red at 4 and one at 355 differ by 351, and the smaller
      // way round, 9, counts as near.
      int difference = std::abs(pixel.hsvHue() - colour.hsvHue());
      close += std::min(difference, 360 - difference) < 20;
    }
  return close >= 3;
}

std::map<std::string, std::string> favourite_aliases(const Home& home) {
  std::map<std::string, std::string> found;
  // Exceptions are off, so malformed text gives a discarded value that is no array, and the result
  // is an empty map.
  auto list = nlohmann::json::parse(home.read_settings()["favoriteDevices"], nullptr, false);
  if (list.is_array())
    for (const auto& entry : list)
      if (entry.is_object() && entry.contains("endpoint_id") && entry.contains("alias") &&
          entry["endpoint_id"].is_string() && entry["alias"].is_string())
        found[entry["endpoint_id"].get<std::string>()] = entry["alias"].get<std::string>();
  return found;
}

void DialogsApp::SetUp() {
  if (auto why = netns::impossible({"xdotool", "import"}); !why.empty()) GTEST_SKIP() << why;
  screen_reader = std::make_unique<AccessibilityBus>(lab);
  ns = "kzdlg" + netns::unique_tag();
  ASSERT_TRUE(spaces.add(ns)) << spaces.failure();
  rendezvous = rendezvous_in(ns);
}

// GoogleTest calls this after a skipped or failed SetUp too, when the fake may not exist. The
// desktop goes first, so its service still answers while it shuts down.
void DialogsApp::TearDown() {
  stop();
  if (rendezvous) rendezvous->stop();
}

void DialogsApp::start(const std::string& language, const std::string& theme,
                       std::map<std::string, std::string> settings, std::vector<std::string> env) {
  std::map<std::string, std::string> all = {{"closeAction", "exit"},
                                            {"theme", theme},
                                            {"language", language},
                                            {"connectionMode", "direct"},
                                            {"sendRendezvous", rendezvous->url()},
                                            {"recvRendezvous", rendezvous->url()},
                                            {"recvOut", out.path()},
                                            {"windowX", "0"},
                                            {"windowY", "0"},
                                            {"windowWidth", std::to_string(kWindowWidth)},
                                            {"windowHeight", std::to_string(kWindowHeight)}};
  // Three layers end up in `all`: the defaults above, then what the settings file already holds,
  // then `settings` on top. Favourites written to the file before start therefore survive, while
  // the theme and language come from this call.
  for (auto& [key, value] : settings) all[key] = value;
  // Settings of an earlier start are kept; the ones given here replace theirs.
  if (fs::exists(home.settings_file()))
    for (auto& [key, value] : home.read_settings())
      if (!settings.contains(key) && key != "theme" && key != "language") all[key] = value;
  home.write_settings(all);
  for (auto& entry : screen_reader->env()) env.push_back(entry);
  desktop = std::make_unique<Desktop>(lab, home, std::move(env), ns);
  ASSERT_TRUE(desktop->wait_for_lifecycle("main window shown before event loop; result=ok"))
      << desktop->process().err();
  std::string geometry;
  // Clicks and pictures use screen positions, so the window must have settled at the origin first.
  ASSERT_TRUE(wait_until([&] {
    geometry = here("xdotool search --onlyvisible --name '^RarorUvud$' getwindowgeometry %@");
    return geometry.find("Position: 0,0") != std::string::npos;
  })) << geometry;
  // The window takes the pointer once its objects can be read: the rail's first entry.
  const std::map<std::string, std::string> send_entry = {{"en", "Send"}, {"de", "Senden"}};
  // A language missing from the map is expected to show the Chinese label; another one needs its
  // own entry, or the wait below fails after 20 seconds.
  const auto entry = send_entry.find(language);
  ASSERT_TRUE(screen_reader->wait_for(entry == send_entry.end() ? "发送" : entry->second, 0, 20s))
      << screen_reader->dump() << desktop->process().err();
}

void DialogsApp::stop() {
  if (!desktop) return;
  if (auto window = find_window(lab.display(), "RarorUvud")) request_close(lab.display(), *window);
  desktop->wait_exit(10s);
  desktop.reset();
}

std::string DialogsApp::here(const std::string& command) {
  return run_apart(lab.display(), command, ns);
}

void DialogsApp::click(int x, int y) {
  // xdotool prints nothing when it succeeds, so any output is reported as a failure, without
  // ending the test.
  EXPECT_EQ(here("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"),
            "");
}

bool DialogsApp::click(const std::string& name, uint32_t role) {
  auto node = screen_reader->wait_for(name, role);
  if (!node) return false;
  click(*node);
  return true;
}

void DialogsApp::key(const std::string& keys) {
  // The shell splits `keys` at spaces, so "ctrl+a ctrl+v" is two chords pressed in turn.
  EXPECT_EQ(here("xdotool key --delay 40 " + keys), "");
}

void DialogsApp::type(const std::string& text) {
  // Single quotes keep the shell from touching the text, and a quote inside closes, escapes and
  // reopens them: it's becomes 'it'\''s'. The last quote is added in the command, where -- lets
  // the text begin with a dash.
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  EXPECT_EQ(here("xdotool type --delay 40 -- " + quoted + "'"), "");
}

void DialogsApp::open_page(const std::string& label) {
  ASSERT_TRUE(click(label)) << screen_reader->dump();
}

QImage DialogsApp::picture(const std::string& name) {
  // Unnamed pictures overwrite one file. The path reaches the shell unquoted, so a name must hold
  // no spaces.
  const std::string file =
      name.empty() ? lab.path("screen.png") : screenshot_dir() + "/" + name + ".png";
  EXPECT_EQ(here("import -window root " + file), "");
  return QImage(QString::fromStdString(file));
}

QImage DialogsApp::picture_with(const AccessibleNode& node, const QColor& colour,
                                const std::string& name) {
  QImage screen;
  // Each try overwrites the same file, so a named picture on disk is the one returned. The result
  // of the wait is dropped; a caller that needs the colour checks drawn_in itself.
  wait_until(
      [&] {
        screen = picture(name);
        return drawn_in(screen, node, colour);
      },
      10s);
  return screen;
}

std::optional<AccessibleNode> DialogsApp::field() {
  std::optional<AccessibleNode> found;
  wait_until(
      [&] {
        // The dialog's field is known only by its role and its width of 380 to 400 pixels.
        // dialog_status uses the same range, so a change of the field's width concerns both.
        for (auto& node : screen_reader->showing())
          if (node.role == kRoleText && node.width >= 380 && node.width <= 400)
            return (found = node).has_value();
        return false;
      },
      5s);
  return found;
}

std::optional<AccessibleNode> DialogsApp::dialog_status(const std::string& text,
                                                        std::chrono::milliseconds limit) {
  std::optional<AccessibleNode> found;
  wait_until(
      [&] {
        // Field and line come from one reading of the tree, so their positions belong together.
        // For a field at y 300 that is 36 high, the line must start between 301 and 375.
        auto nodes = screen_reader->showing();
        auto field = std::find_if(nodes.begin(), nodes.end(), [](const AccessibleNode& node) {
          return node.role == kRoleText && node.width >= 380 && node.width <= 400;
        });
        if (field == nodes.end()) return false;
        // The line under the field, as wide as the field: the window's own status line may
        // read the same.
        for (auto& node : nodes)
          if (node.name == text && std::abs(node.x - field->x) <= 4 && node.y > field->y &&
              node.y < field->y + field->height + 40)
            return (found = node).has_value();
        return false;
      },
      limit);
  return found;
}

void DialogsApp::retype(const std::string& text) {
  // Typing replaces the selection, so an empty `text` would leave the old content selected but in
  // place.
  key("ctrl+a");
  type(text);
}

std::pair<std::string, fakes::FakeIdentity> DialogsApp::own_identity() {
  std::string code;
  std::optional<fakes::FakeIdentity> identity;
  wait_until(
      [&] {
        // The code is read again on each turn, as the desktop may store it late or replace it. A
        // record without a ticket does not end the wait; after 20 seconds the caller gets what was
        // last seen, or a default record.
        code = home.read_settings()["remoteReceiveCode"];
        identity = code.empty() ? std::nullopt : rendezvous->identity(code);
        return identity && identity->ticket;
      },
      20s);
  return {code, identity.value_or(fakes::FakeIdentity{})};
}

std::vector<std::vector<std::string>> DialogsApp::children() {
  std::vector<std::vector<std::string>> found;
  if (!desktop) return found;
  const std::string parent = std::to_string(desktop->process().pid());
  // Finds direct children only, by the parent id in each process's status: "PPid:\t1234" is cut
  // after the blanks to "1234" and compared as text. A process gone before its status is opened
  // yields no lines and is passed over.
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status(entry.path() / "status");
    std::string line;
    bool child = false;
    while (std::getline(status, line))
      if (line.starts_with("PPid:"))
        child = line.substr(line.find_first_not_of(" \t", 5)) == parent;
    if (child) found.push_back(test_support::process_arguments(std::stoi(pid)));
  }
  return found;
}

// Puts the lifecycle lines first, then each other log under its path. Without a logs folder only
// the lifecycle lines come back.
std::string DialogsApp::log_text() {
  std::string text;
  for (const auto& line : home.lifecycle()) text += line + "\n";
  if (fs::exists(home.data_dir() / "logs"))
    for (const auto& entry : fs::recursive_directory_iterator(home.data_dir() / "logs"))
      if (entry.is_regular_file() &&
          entry.path().filename().string().find("lifecycle") == std::string::npos)
        text += entry.path().string() + ":\n" + test_support::read_file(entry.path()) + "\n";
  return text;
}

}  // namespace desktop_lab
