// The menu-bar icon docked in a real X11 tray host: its picture, clicks and menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <thread>

#include "desktop_session.h"
#include "ui/tray/application_icons.h"
#include "ui/tray/menu_bar_icon.h"

namespace {

using desktop_test::Child;
using desktop_test::DesktopSession;
using desktop_test::wait_until;

// Runs a command on the test's display and waits for it.
void run_on_display(const QString& program, const QStringList& arguments) {
  // Forwarding the channels puts the command's own messages into the test output, which explains a
  // failure better than the exit code alone.
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(program, arguments);
  // This blocks without running the Qt event loop, so clicks sent by the command are handled only
  // when the test next runs events. A failed assertion returns from this helper only, and the
  // calling test continues.
  ASSERT_TRUE(process.waitForFinished(10000)) << program.toStdString();
  ASSERT_EQ(process.exitCode(), 0)
      << program.toStdString() << " " << arguments.join(' ').toStdString();
}

// Captures the whole root window into the test binary directory. The picture is not compared with
// anything; only a failing command is reported.
void screenshot(const QString& name) {
  run_on_display("import", {"-window", "root", QStringLiteral(KAVRI_TEST_BINARY_DIR "/") + name});
}

class TrayIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host has to run before the icon is made, since creation fails when no system tray is
    // available.
    host_ = DesktopSession::get().start_tray_host();
    log_ = [this](const std::string& line) { log_lines_.push_back(line); };
  }
  void TearDown() override {
    // The icon goes first, so it is removed while the tray that holds it still runs.
    icon_.reset();
    host_.reset();
  }

  // Creates the icon and waits until the tray has placed and drawn it.
  void dock() {
    ASSERT_TRUE(ui::ensure_tray_icon(icon_, desktop_test::untranslated, log_));
    ASSERT_TRUE(icon_);
    // The geometry stays empty until the tray has given the icon a place. The click positions are
    // computed from it, so no test may click before this wait ends. The pause after it leaves time
    // for drawing, which the geometry does not show.
    ASSERT_TRUE(wait_until([&] { return !icon_->geometry().isEmpty(); }));
    desktop_test::run_events_for(std::chrono::milliseconds(300));
  }

  // Runs the event loop a moment and polls the icon as the shell's tick does.
  std::vector<ui::TrayRequest> poll() {
    // Events run first, because a click has to reach the icon before polling can hand out its
    // request. The requests come back in the order they were delivered.
    desktop_test::run_events_for(std::chrono::milliseconds(200));
    std::vector<ui::TrayRequest> requests;
    ui::poll_tray_events(
        icon_.get(), [&](ui::TrayRequest request) { requests.push_back(request); }, log_);
    return requests;
  }

  // Lets the next click stand apart from the last one.
  static void run_events_for_double_click_gap() {
    // The 600 ms are longer than Qt's default double-click interval of 400 ms.
    desktop_test::run_events_for(std::chrono::milliseconds(600));
  }

  // Returns the start of an xdotool command, to which callers append the button action. An icon at
  // (100, 0) of 22 by 22 pixels gives "mousemove", "110", "10". The position is read at each call,
  // so it follows an icon the tray has moved.
  QStringList at_icon() {
    const QPoint centre = icon_->geometry().center();
    return {"mousemove", QString::number(centre.x()), QString::number(centre.y())};
  }

  std::unique_ptr<Child> host_;
  std::unique_ptr<platform::TrayIcon> icon_;
  std::vector<std::string> log_lines_;
  ui::LogLine log_;
};

// Uses no fixture, so no tray host is started; the first assertion confirms that none is present.
// A failed creation must leave the pointer null and log nothing, as the error itself carries the
// reason.
TEST(TrayIconWithoutHost, CreationFailsAndLeavesNoIcon) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  std::unique_ptr<platform::TrayIcon> icon;
  std::vector<std::string> lines;
  auto result = ui::ensure_tray_icon(icon, desktop_test::untranslated,
                                     [&](const std::string& line) { lines.push_back(line); });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().chain(),
            "could not create system tray icon: no system tray is available");
  EXPECT_FALSE(icon);
  EXPECT_TRUE(lines.empty());
}

TEST_F(TrayIcon, DocksWithItsPictureAndIsCreatedOnce) {
  dock();
  screenshot("tray_docked_phase0.png");
  ui::redraw_application_icons(nullptr, icon_.get(), 2);
  desktop_test::run_events_for(std::chrono::milliseconds(300));
  screenshot("tray_docked_phase2.png");

  // The second call must return the same object. The log then holds exactly one build line and one
  // reuse line, both with the same id.
  auto* const first = icon_.get();
  ASSERT_TRUE(ui::ensure_tray_icon(icon_, desktop_test::untranslated, log_));
  EXPECT_EQ(icon_.get(), first);
  const std::string ids = "id=" + std::to_string(first->id()) + "; shell_rect_probe=unsupported";
  EXPECT_EQ(log_lines_,
            (std::vector<std::string>{"tray icon build returned; " + ids,
                                      "tray icon ensure reused existing object; " + ids}));
}

TEST_F(TrayIcon, LeftButtonToggleOnReleaseOnly) {
  dock();
  // Drops the line that dock() caused, so that the final count covers clicks alone.
  log_lines_.clear();
  // Press and release are separate commands, so that a poll fits between them. The release needs
  // no coordinates because the pointer is still over the icon.
  run_on_display("xdotool", at_icon() << "mousedown"
                                      << "1");
  EXPECT_TRUE(poll().empty()) << "a held button toggles nothing";
  run_on_display("xdotool", {"mouseup", "1"});
  EXPECT_EQ(poll(), (std::vector{ui::TrayRequest::ToggleMainWindow}));

  // Clicks between two polls queue one toggle each; other buttons queue nothing.
  run_on_display("xdotool", at_icon() << "click"
                                      << "1"
                                      << "sleep"
                                      << "0.6"
                                      << "click"
                                      << "2"
                                      << "sleep"
                                      << "0.6"
                                      << "click"
                                      << "1");
  EXPECT_EQ(poll(),
            (std::vector{ui::TrayRequest::ToggleMainWindow, ui::TrayRequest::ToggleMainWindow}));
  // A double click is its first click only.
  run_events_for_double_click_gap();
  // At 80 ms apart the two clicks form a double click, unlike the earlier ones, which were
  // separated by 0.6 seconds.
  run_on_display("xdotool", at_icon() << "click"
                                      << "--repeat"
                                      << "2"
                                      << "--delay"
                                      << "80"
                                      << "1");
  EXPECT_EQ(poll(), (std::vector{ui::TrayRequest::ToggleMainWindow}));
  // Four toggles in total: one from the separate release, two from the spaced clicks and one from
  // the double click. The middle button adds no line.
  EXPECT_EQ(log_lines_, (std::vector<std::string>(4, "tray left click received; toggle queued")));
}

TEST_F(TrayIcon, MenuOnTheRightButton) {
  dock();
  log_lines_.clear();
  // Each round opens the menu anew and picks one entry; the index is both the entry's position in
  // the menu and the key for the expected request.
  const std::pair<int, ui::TrayRequest> choices[] = {
      {0, ui::TrayRequest::ToggleMainWindow},
      {1, ui::TrayRequest::QuitRequested},
  };
  for (const auto& [index, request] : choices) {
    run_on_display("xdotool", at_icon() << "click"
                                        << "3");
    // The menu is found as the application's active popup, which also proves that the right click
    // really showed it. It must be visible before the geometry of its entries is used.
    QMenu* menu = nullptr;
    ASSERT_TRUE(wait_until([&] {
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return menu != nullptr && menu->isVisible();
    }));
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("主窗口"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("退出"));
    if (index == 0) screenshot("tray_menu_open.png");
    EXPECT_TRUE(poll().empty()) << "opening the menu asks for nothing";
    // The entry's geometry is relative to the menu, while xdotool moves the pointer in screen
    // coordinates, hence the mapping.
    const QPoint entry = menu->mapToGlobal(menu->actionGeometry(actions[index]).center());
    run_on_display("xdotool", {"mousemove", QString::number(entry.x()), QString::number(entry.y()),
                               "click", "1"});
    // The menu closes once the click has been handled, so polling after that does not race with
    // the selection. The menu object has to outlive its closing, since it is still queried here.
    ASSERT_TRUE(wait_until([&] { return !menu->isVisible(); }));
    EXPECT_EQ(poll(), (std::vector{request})) << index;
  }
  EXPECT_EQ(log_lines_, (std::vector<std::string>{"tray menu main-window selected; toggle queued",
                                                  "tray menu exit selected; shutdown queued"}));
}

}  // namespace
