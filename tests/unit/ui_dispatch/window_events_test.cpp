// The menu-bar and activation events: showing, hiding and quitting over a real offscreen window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickWindow>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dispatch_fixture.h"

namespace dispatch_test {
namespace {

// Compares whole lines, not substrings, and ignores their place, for a message whose position
// among the others the test leaves open.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(Dispatch, ActivationShowsTheMainWindow) {
  state.main_window_hidden = true;
  ui::dispatch_event(*window, state, ui::UiEvent::Activate{});
  auto lines = new_lifecycle_lines();
  // front() on an empty vector is undefined, so an empty log has to end the test here.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "activation event polled; showing main window");
  EXPECT_FALSE(state.main_window_hidden);
  EXPECT_TRUE(window->window()->isVisible());
}

// Each row sets what the window system reports and what the state believes, and gives the flag
// expected after one toggle. In the last row the window is shown while the flag says hidden: the
// toggle has to bring it forward, so the flag ends false and the window stays visible.
TEST_F(Dispatch, MenuBarToggleDecidesOnTheHiddenFlagAndTheMinimisedState) {
  struct Case {
    const char* name;
    bool shown;
    bool hidden_flag;
    bool minimized;
    bool hidden_after;
  };
  const std::vector<Case> cases = {
      {"shown", true, false, false, true},
      {"hidden to the menu bar", false, true, false, false},
      {"minimised", true, false, true, false},
      // The window system may still call it visible: the flag decides.
      {"hidden but reported visible", true, true, false, false},
  };
  // The rows share one window and one state, so each sets visibility, window state and flag anew
  // and does not depend on the row before it.
  for (const auto& c : cases) {
    QQuickWindow* native = window->window();
    if (c.shown) {
      native->show();
      native->setWindowStates(c.minimized ? Qt::WindowMinimized : Qt::WindowNoState);
    } else {
      native->hide();
    }
    // Lets pending window events run before the window is read back.
    QCoreApplication::processEvents();
    // Visibility is read back rather than taken from the row, because the expected log line quotes
    // what the window reports at that moment.
    bool visible = native->isVisible();
    bool minimized = (native->windowStates() & Qt::WindowMinimized) != 0;
    ASSERT_EQ(minimized, c.minimized) << c.name;
    state.main_window_hidden = c.hidden_flag;
    // Moves the mark past the lines of earlier rows, so that front() below is the line of this
    // toggle.
    lifecycle_mark = lines_of(process().lifecycle_log).size();

    ui::dispatch_event(*window, state, ui::UiEvent::ToggleMainWindow{});
    auto lines = new_lifecycle_lines();
    ASSERT_FALSE(lines.empty()) << c.name;
    EXPECT_EQ(lines.front(), std::string("tray toggle event polled; framework_visible=") +
                                 (visible ? "true" : "false") +
                                 "; main_window_hidden=" + (c.hidden_flag ? "true" : "false") +
                                 "; minimized=" + (c.minimized ? "true" : "false"))
        << c.name;
    EXPECT_EQ(state.main_window_hidden, c.hidden_after) << c.name;
    EXPECT_EQ(native->isVisible(), !c.hidden_after) << c.name;
  }
}

TEST_F(Dispatch, QuitFromTheMenuBarWithoutActiveTasksStartsTheShutdown) {
  ui::dispatch_event(*window, state, ui::UiEvent::QuitRequested{});
  auto lines = new_lifecycle_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "tray exit event found no active tasks; requesting shutdown");
  EXPECT_TRUE(contains(lines, "deferred window action queued: Hide"));
  EXPECT_TRUE(state.shutting_down);
}

TEST_F(Dispatch, QuitFromTheMenuBarWithActiveTasksAsksOnce) {
  auto created = ui::QuitConfirmationWindow::create();
  ASSERT_TRUE(created) << created.error().report();
  // The state gets only a weak handle, so this pointer has to keep the prompt alive until the test
  // ends.
  std::shared_ptr<ui::QuitConfirmationWindow> quit_window = *created;
  state.quit_window = quit_window->as_weak();
  ui::TransferTask task;
  task.group = "send:1";
  task.status = ui::TaskStatus::Transferring;
  state.send_tasks.push_back(task);

  // True here and false before the second request: if that request recorded the flag again,
  // hidden_before_quit_prompt would turn false and the check after it would fail.
  state.main_window_hidden = true;
  ui::dispatch_event(*window, state, ui::UiEvent::QuitRequested{});
  EXPECT_EQ(new_lifecycle_lines().front(),
            "tray exit event found active tasks; showing quit confirmation");
  EXPECT_TRUE(state.hidden_before_quit_prompt);
  EXPECT_TRUE(quit_window->window()->isVisible());
  EXPECT_FALSE(state.shutting_down);

  // The prompt is already open: a second request leaves everything as it is.
  state.main_window_hidden = false;
  ui::dispatch_event(*window, state, ui::UiEvent::QuitRequested{});
  EXPECT_TRUE(state.hidden_before_quit_prompt);
  EXPECT_TRUE(quit_window->window()->isVisible());
  EXPECT_FALSE(state.shutting_down);
}

}  // namespace
}  // namespace dispatch_test
