// The running desktop with its dialogs in reach: a network namespace of its own shared with an
// identity service fake that this test program serves, an accessibility bus the test reads the
// window through, and the real pointer and keyboard on the lab's display.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accessible_tree.h"
#include "desktop_lab.h"
#include "fakes/fake_rendezvous.h"
#include "support/files_and_tickets.h"
#include "support/netns.h"
#include "support/process.h"

namespace desktop_lab {

// The main window's place and size, written into its settings before it starts.
inline constexpr int kWindowWidth = 1160, kWindowHeight = 790;
// The red of failure texts and the accent of the default theme.
inline const QColor kFailureRed("#b42318");
inline const QColor kAccentColour("#0f766e");

// Runs `work` on a thread that has entered the named network namespace: what it opens (listening
// sockets, the threads it starts) lives there.
void in_namespace(const std::string& ns, const std::function<void()>& work);
std::unique_ptr<fakes::FakeRendezvous> rendezvous_in(const std::string& ns);

// Whether the rectangle of `node` on the screen picture holds text drawn in `colour`: some pixels
// of the glyphs' strokes come out in the colour itself, give or take the smoothing.
bool drawn_in(const QImage& screen, const AccessibleNode& node, const QColor& colour);

// The favourites the settings file holds: endpoint id to alias.
std::map<std::string, std::string> favourite_aliases(const Home& home);

class DialogsApp : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the desktop with the fake as its identity service, in the given language and theme;
  // `settings` adds to or replaces the defaults; `env` adds to the desktop's environment.
  void start(const std::string& language, const std::string& theme,
             std::map<std::string, std::string> settings = {}, std::vector<std::string> env = {});
  void stop();

  std::string here(const std::string& command);
  void click(int x, int y);
  void click(const AccessibleNode& node) { click(node.centre_x(), node.centre_y()); }
  // Waits for an object with this name on screen and clicks its middle; false when none came.
  bool click(const std::string& name, uint32_t role = 0);
  void key(const std::string& keys);
  void type(const std::string& text);
  // Opens a page from the rail by its label.
  void open_page(const std::string& label);
  // A picture of the screen; with a name it is kept in the screenshot folder as <name>.png.
  QImage picture(const std::string& name = {});
  // A picture taken once the rectangle of `node` holds text in `colour`: the screen reader can
  // read a new text a frame before the screen shows it. The last one taken if it never does.
  QImage picture_with(const AccessibleNode& node, const QColor& colour,
                      const std::string& name = {});
  // The field of the dialog on screen (the only text field showing).
  std::optional<AccessibleNode> field();
  // The arguments of the desktop's children, one list per child.
  std::vector<std::vector<std::string>> children();
  // The status line of the dialog on screen once it reads `text`: the line spans the card's
  // field, which no other text of that name on the window does.
  std::optional<AccessibleNode> dialog_status(const std::string& text,
                                              std::chrono::milliseconds limit = 10s);
  // Replaces what the focused field holds with `text`, typed.
  void retype(const std::string& text);
  // The own identity code and record once the identity service knows them.
  std::pair<std::string, fakes::FakeIdentity> own_identity();
  std::string settings_text() { return test_support::read_file(home.settings_file()); }
  std::string log_text();

  Lab lab{false};
  std::unique_ptr<AccessibilityBus> screen_reader;
  netns::Namespaces spaces;
  std::string ns;
  std::unique_ptr<fakes::FakeRendezvous> rendezvous;
  Home home;
  test_support::TempDir out;
  std::unique_ptr<Desktop> desktop;
};

std::string screenshot_dir();

}  // namespace desktop_lab
