// The real main window hidden to the menu bar and shown again on the test's display.
#include <gtest/gtest.h>

#include <QQuickWindow>

#include "desktop_session.h"
#include "ui/tray/main_window_visibility.h"
#include "ui/windows/windows.h"

namespace {

using desktop_test::wait_until;

TEST(MainWindowVisibility, HideToTrayAndShowAgain) {
  auto created = ui::AppWindow::create();
  ASSERT_TRUE(created) << created.error().chain();
  ui::AppWindow& main_window = **created;
  QQuickWindow* window = main_window.window();
  // Starts as true, so the first show has to clear the flag itself.
  bool hidden = true;
  int persisted = 0;
  std::vector<std::string> log;
  const ui::LogLine sink = [&](const std::string& line) { log.push_back(line); };

  ui::show_main_window(main_window, hidden, sink);
  EXPECT_FALSE(hidden);
  // Exposure is reported by the display through events, so it is waited for, while the visibility
  // checks below hold as soon as the call returns.
  EXPECT_TRUE(wait_until([&] { return window->isExposed(); }));

  // The callback stands in for saving state; counting its calls shows that one hide runs it
  // exactly once.
  ui::hide_main_window_to_tray(
      main_window, hidden, [&] { ++persisted; }, sink);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(persisted, 1);
  EXPECT_FALSE(window->isVisible());

  // A minimised window comes back un-minimised.
  window->setWindowStates(Qt::WindowMinimized);
  // The minimised state was set while the window was hidden, so this show has to clear it as well
  // as make the window visible.
  ui::show_main_window(main_window, hidden, sink);
  EXPECT_FALSE(hidden);
  EXPECT_FALSE(window->windowStates() & Qt::WindowMinimized);
  EXPECT_TRUE(window->isVisible());

  // Both shows must log this same text, with the hide line between them; comparing the full list
  // also catches extra or reordered lines.
  const std::string shown =
      "main window show requested; framework_show=ok; native_window_available=true; "
      "framework_visible=true; main_window_hidden=false";
  EXPECT_EQ(log, (std::vector<std::string>{
                     shown,
                     "main window hide-to-tray requested; framework_hide=ok; "
                     "framework_visible=false; main_window_hidden=true",
                     shown,
                 }));
}

}  // namespace
