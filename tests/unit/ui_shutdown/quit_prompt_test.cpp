// The quit prompt over real offscreen windows at a fractional scale, where centring in physical
// pixels differs from centring in logical ones.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "support/offscreen_qt.h"
#include "support/process.h"
#include "ui/settings/settings_file.h"
#include "ui/shutdown/shutdown.h"
#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"

namespace {

// Centring in logical pixels would land elsewhere at this scale.
const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new test_support::OffscreenQt<>("unit_ui_shutdown", [] { qputenv("QT_SCALE_FACTOR", "1.5"); }));

// Makes a window of type W for the fixture. A failure is recorded here with its report and gives
// null, so that SetUp can stop on it; gtest's ASSERT macros cannot be used in a function that
// returns a value.
template <class W>
std::shared_ptr<W> created() {
  auto window = W::create();
  EXPECT_TRUE(window) << window.error().report();
  return window ? *window : nullptr;
}

// Holds the three windows and the state that the quit handlers work on. The state has weak handles
// to the prompt and task windows, so the shared pointers here keep the windows alive, and a test
// can end one by resetting its pointer.
class QuitPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    main_window = created<ui::AppWindow>();
    quit_window = created<ui::QuitConfirmationWindow>();
    tasks_window = created<ui::TransferTasksWindow>();
    // gtest skips the test body after a fatal failure in SetUp, so the tests can use these
    // pointers without checking them again.
    ASSERT_TRUE(main_window && quit_window && tasks_window);
    ui::AppState initial;
    // Settings written during a shutdown land in this temporary folder and not in the user's own.
    initial.data_dir = dir.path();
    initial.quit_window = quit_window->as_weak();
    initial.task_window = tasks_window->as_weak();
    // The weak handles go in before the state is moved into its cell. Binding comes last because
    // it needs both windows and the finished state.
    state = std::make_shared<ui::StateCell>(std::move(initial));
    ui::bind_quit_confirmation_callbacks(*main_window, *quit_window, state);
  }

  // The main window's last place, hidden to the menu bar as the tray leaves it.
  void hide_main_window_at(int x, int y, int width, int height) {
    QQuickWindow* native = main_window->window();
    native->setPosition(x, y);
    native->resize(width, height);
    native->hide();
    // The window is hidden directly at the native level, so the flag is set beside it to keep the
    // state in step with what is on screen.
    state->borrow()->main_window_hidden = true;
  }

  // The argument is what the state remembers about the main window from before the prompt;
  // cancelling later restores that. The borrowed state is let go on return, so that handlers
  // triggered next can take it themselves.
  void open_prompt(bool main_window_hidden) {
    auto s = state->borrow();
    s->hidden_before_quit_prompt = main_window_hidden;
    ui::show_quit_confirmation_window(*main_window, *s);
  }

  bool prompt_visible() const { return quit_window->window()->isVisible(); }
  bool main_visible() const { return main_window->window()->isVisible(); }

  test_support::TempDir dir;
  std::shared_ptr<ui::AppWindow> main_window;
  std::shared_ptr<ui::QuitConfirmationWindow> quit_window;
  std::shared_ptr<ui::TransferTasksWindow> tasks_window;
  ui::SharedState state;
};

// The logical position the prompt gets: centred in physical pixels, each half truncated.
int centred(int main_position, int main_length, int prompt_length, double scale) {
  // At scale 1.5 a window at 101 with length 903 has the physical position 152 and length 1355,
  // from 151.5 and 1354.5. Rounding before subtracting matters, because the lost halves can shift
  // the result by a pixel.
  auto physical = [scale](int logical) { return static_cast<int>(std::lround(logical * scale)); };
  int position = physical(main_position) + (physical(main_length) - physical(prompt_length)) / 2;
  // The window is placed in logical pixels, so the physical result is divided back and cut to a
  // whole number.
  return static_cast<int>(position / scale);
}

TEST_F(QuitPrompt, IsCentredOnTheHiddenMainWindowsLastPlace) {
  struct Case {
    const char* name;
    int x, y, width, height;
  };
  const std::vector<Case> cases = {
      {"odd sizes", 101, 81, 903, 601},
      {"even sizes", 200, 120, 1000, 700},
      {"narrow, near the corner", 3, 5, 801, 503},
  };
  double scale = main_window->window()->devicePixelRatio();
  // Without the fractional scale, logical and physical centring would agree and the positions
  // below would prove nothing, so the test stops here.
  ASSERT_EQ(scale, 1.5);
  QSize prompt = quit_window->window()->size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hide_main_window_at(c.x, c.y, c.width, c.height);
    open_prompt(true);
    EXPECT_TRUE(prompt_visible());
    // The prompt takes its place from the hidden main window without bringing that window up.
    EXPECT_FALSE(main_visible());
    EXPECT_EQ(quit_window->window()->x(), centred(c.x, c.width, prompt.width(), scale));
    EXPECT_EQ(quit_window->window()->y(), centred(c.y, c.height, prompt.height(), scale));
    // Hiding the prompt makes the next visibility check speak for its own opening.
    quit_window->window()->hide();
  }
  // The numbers are chosen so that centring in logical pixels would land elsewhere.
  EXPECT_NE(centred(101, 903, prompt.width(), scale), 101 + (903 - prompt.width()) / 2);
}

TEST_F(QuitPrompt, TakesTheMainWindowsDarkMode) {
  // dark comes twice, so the change is seen in both directions. The prompt is not hidden in
  // between, so opening it while it is already visible has to refresh the mode as well.
  for (const char* theme : {"dark", "light", "dark"}) {
    SCOPED_TRACE(theme);
    main_window->set_theme(theme);
    open_prompt(false);
    EXPECT_EQ(quit_window->get_dark_mode(), std::string(theme) == "dark");
  }
}

TEST_F(QuitPrompt, WithoutAPromptWindowNothingIsShown) {
  // First the handle in the state is still set but its window is gone, then the handle itself is
  // emptied. The call has to return without a prompt in both situations.
  quit_window.reset();
  auto s = state->borrow();
  ui::show_quit_confirmation_window(*main_window, *s);
  s->quit_window.reset();
  ui::show_quit_confirmation_window(*main_window, *s);
}

TEST_F(QuitPrompt, KeepUsingAndTheCloseButtonLeaveTheMainWindowAsItWas) {
  struct Case {
    const char* name;
    bool hidden_before;
    bool by_close_button;
  };
  const std::vector<Case> cases = {
      {"keep using, opened from the menu bar", true, false},
      {"keep using, opened from the shown window", false, false},
      {"close button, opened from the menu bar", true, true},
      {"close button, opened from the shown window", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.hidden_before) {
      hide_main_window_at(300, 200, 900, 600);
      // Opening from the menu bar brings the window up behind the prompt.
      main_window->window()->show();
    } else {
      main_window->window()->show();
      state->borrow()->main_window_hidden = false;
    }
    open_prompt(c.hidden_before);
    ASSERT_TRUE(prompt_visible());
    if (c.by_close_button)
      quit_window->window()->close();
    else
      quit_window->invoke_keep_using();
    // Handling the pending events first means that work the handlers left to the event loop is
    // done before the checks.
    QCoreApplication::processEvents();

    EXPECT_FALSE(prompt_visible());
    // The main window is visible when the prompt opens in all four cases. Cancelling must hide it
    // again after a start from the menu bar and leave it shown otherwise.
    EXPECT_EQ(main_visible(), !c.hidden_before);
    auto s = state->borrow();
    EXPECT_EQ(s->main_window_hidden, c.hidden_before);
    // The remembered value is used up by the cancel and must not decide what a later prompt does.
    EXPECT_FALSE(s->hidden_before_quit_prompt);
    EXPECT_FALSE(s->shutting_down);
  }
}

TEST_F(QuitPrompt, ConfirmBeginsTheShutdownAndHidesEveryWindow) {
  main_window->window()->setPosition(40, 60);
  main_window->window()->resize(900, 600);
  main_window->window()->show();
  tasks_window->set_shown(true);
  tasks_window->set_auto_hide_running(true);
  tasks_window->set_animating_out(true);
  tasks_window->window()->show();
  main_window->set_task_window_visible(true);
  {
    auto s = state->borrow();
    ui::TransferTask task;
    task.group = "send:1";
    task.status = ui::TaskStatus::Transferring;
    s->send_tasks.push_back(task);
  }
  // The flag is passed as true although the main window is shown, so that the check below sees
  // confirming clear it and does not just find it false from the start.
  open_prompt(true);

  quit_window->invoke_confirm_quit();
  {
    auto s = state->borrow();
    EXPECT_TRUE(s->shutting_down);
    // The shutdown has begun but not ended: it now has a deadline, and the waiting is left to
    // later steps.
    EXPECT_TRUE(s->shutdown_deadline);
    EXPECT_FALSE(s->hidden_before_quit_prompt);
  }
  EXPECT_FALSE(prompt_visible());
  EXPECT_FALSE(tasks_window->window()->isVisible());
  EXPECT_FALSE(tasks_window->get_shown());
  EXPECT_FALSE(tasks_window->get_auto_hide_running());
  EXPECT_FALSE(tasks_window->get_animating_out());
  EXPECT_FALSE(main_window->get_task_window_visible());
  // The geometry is saved in physical pixels: at scale 1.5 the position 40, 60 becomes 60, 90 and
  // the size 900 x 600 becomes 1350 x 900. It is read while the shutdown is still under way, so
  // confirming itself must have written it.
  auto saved = ui::load_settings(ui::settings_file_path(dir.path())).settings;
  EXPECT_EQ(saved["windowX"], "60");
  EXPECT_EQ(saved["windowY"], "90");
  EXPECT_EQ(saved["windowWidth"], "1350");
  EXPECT_EQ(saved["windowHeight"], "900");
  // The main window goes once the handler has returned.
  EXPECT_TRUE(main_visible());
  QCoreApplication::processEvents();
  EXPECT_FALSE(main_visible());
}

TEST_F(QuitPrompt, HandlersDoNothingOnceTheMainWindowIsGone) {
  // The weak handles are taken while both windows exist. After the reset the first one no longer
  // leads to a window, as happens when a handler runs late.
  auto weak_main = main_window->as_weak();
  auto weak_quit = quit_window->as_weak();
  // The open prompt and the flag set to true give the handlers something to change, so finding
  // both untouched shows that they returned early.
  open_prompt(true);
  main_window.reset();
  ui::cancel_quit_confirmation(weak_main, weak_quit, state);
  EXPECT_TRUE(prompt_visible());
  EXPECT_TRUE(state->borrow()->hidden_before_quit_prompt);
  ui::confirm_quit_from_dialog(weak_main, weak_quit, state);
  EXPECT_TRUE(prompt_visible());
  EXPECT_FALSE(state->borrow()->shutting_down);
}

}  // namespace
