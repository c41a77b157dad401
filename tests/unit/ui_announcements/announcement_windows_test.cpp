// The announcement windows over the real main window, offscreen: labels, link rows, one window at
// a time, the failures of creating and showing, the late re-centring, the refused close and the
// opener of links.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <filesystem>
#include <memory>

#include "support/files_and_tickets.h"
#include "support/offscreen_qt.h"
#include "support/process.h"
#include "ui/app/announcement_windows.h"
#include "ui/state/app_state.h"
#include "ui/windows/windows.h"

namespace {

namespace fs = std::filesystem;
namespace announcement = update::announcement;
using namespace std::chrono_literals;

// The beep is the widgets' application's.
const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new test_support::OffscreenQt<QApplication>("unit_ui_announcements"));

// The title serves as the id too, which keeps records with different titles distinct. The content
// is built from a.title because the parameter has been moved from by then.
announcement::Announcement record(std::string title, std::string priority = "info") {
  announcement::Announcement a;
  a.id = title;
  a.title = std::move(title);
  a.content = "content of " + a.title;
  a.priority = std::move(priority);
  return a;
}

// Tests the condition before handling any events, so one that already holds returns at once.
// Otherwise events are handled in slices of at most 10 ms until it holds or the limit passes, and
// false means the time ran out.
template <class Done>
bool run_events_until(Done done, std::chrono::milliseconds limit = 3000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Each test gets its own main window, state and data folder, and drives the announcements by
// filling the queue and calling tick(), with no timer of the application involved.
class AnnouncementWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    auto main = ui::AppWindow::create();
    ASSERT_TRUE(main) << main.error().chain();
    main_ = *main;
    ASSERT_TRUE(main_->show());
    state_.data_dir = data_.path();
    state_.transfer_logs_enabled->store(true);
    // Fixes the language, since the expected labels and log text are in English unless a case sets
    // another.
    state_.settings["language"] = "en";
  }
  void TearDown() override {
    // Hides the windows directly instead of asking them to close, as a window that may not be
    // dismissed would refuse.
    for (auto& w : state_.announcement_windows) w->window()->hide();
  }

  // What the tick does around the call: drop the windows that are no longer visible first.
  void tick() {
    std::erase_if(state_.announcement_windows,
                  [](const auto& w) { return !w->window()->isVisible(); });
    ui::show_zori_announcement_window(*main_, state_);
  }

  // Members go in reverse order: the state with its announcement windows first, then the main
  // window they are transient to, and the data folder last.
  test_support::TempDir data_;
  std::shared_ptr<ui::AppWindow> main_;
  ui::AppState state_;
};

TEST_F(AnnouncementWindows, PriorityLabelsCompareTheWordExactly) {
  struct Case {
    const char* language;
    const char* priority;
    const char* label;
  };
  // Only the lower-case words "warning" and "critical" have labels of their own; another spelling
  // or an empty priority falls back to the general label.
  const Case cases[] = {
      {"en", "warning", "Important notice"},  {"en", "critical", "Critical notice"},
      {"en", "info", "General notice"},       {"en", "Warning", "General notice"},
      {"en", "CRITICAL", "General notice"},   {"en", "", "General notice"},
      {"de", "warning", "Wichtiger Hinweis"}, {"zh-CN", "critical", "紧急提醒"},
  };
  for (const auto& c : cases) {
    // Changed on the same state between calls, so the label must be looked up for the current
    // language each time.
    state_.settings["language"] = c.language;
    EXPECT_EQ(ui::announcement_priority_label(state_, c.priority), c.label)
        << c.language << " " << c.priority;
  }
}

TEST_F(AnnouncementWindows, OnlyAnAcceptedLinkGivesARow) {
  // Dereferences the validated link, so it may only be called for one that is accepted; the loop
  // reaches it only when a row exists.
  auto normalised = [](const char* link) {
    return QString::fromStdString(*announcement::validate_announcement_link(link));
  };
  struct Case {
    const char* name;
    std::optional<std::string> link, action;
    int rows;
    QString label;
  };
  // An action text without a link gives no row, nor does a link that is plain http or carries a
  // user name. A missing or blank action text becomes "View details", while " Read more " keeps
  // its outer spaces, although the spaces around its link are removed.
  const Case cases[] = {
      {"no link", std::nullopt, "Open", 0, ""},
      {"http", "http://example.com/news", std::nullopt, 0, ""},
      {"a user name", "https://user@example.com/news", std::nullopt, 0, ""},
      {"no action text", "https://example.com/news", std::nullopt, 1, "View details"},
      {"a blank action text", "https://example.com/news", " \t ", 1, "View details"},
      {"an action text, kept as it is", "  https://Example.COM/News?a=1  ", " Read more ", 1,
       " Read more "},
  };
  for (const auto& c : cases) {
    auto a = record(c.name);
    a.link = c.link;
    a.action_text = c.action;
    auto rows = ui::announcement_link_rows(state_, a);
    ASSERT_EQ(int(rows.size()), c.rows) << c.name;
    if (rows.empty()) continue;
    EXPECT_EQ(rows[0].label, c.label) << c.name;
    EXPECT_EQ(rows[0].url, normalised(c.link->c_str())) << c.name;
  }
  auto trimmed = record("trimmed");
  trimmed.link = "  https://Example.COM/News?a=1  ";
  EXPECT_EQ(ui::announcement_link_rows(state_, trimmed)[0].url.toStdString().find(' '),
            std::string::npos);
}

TEST_F(AnnouncementWindows, OneWindowAtATimeFilledOnce) {
  state_.settings["theme"] = "dark";
  auto first = record("first", "warning");
  first.link = "https://example.com/first";
  state_.announcement_queue.push_back(first);
  state_.announcement_queue.push_back(record("second"));
  tick();
  ASSERT_EQ(state_.announcement_windows.size(), 1u);
  // A strong reference of the test's own: the tick after the dismissal drops the window from the
  // list, and this one keeps it valid until the end.
  auto shown = state_.announcement_windows[0];
  EXPECT_TRUE(shown->window()->isVisible());
  EXPECT_EQ(shown->window()->transientParent(), main_->window());
  EXPECT_EQ(shown->get_announcement_title(), "first");
  EXPECT_EQ(shown->get_content(), "content of first");
  EXPECT_EQ(shown->get_priority_label(), "Important notice");
  EXPECT_TRUE(shown->get_dark_mode());
  EXPECT_EQ(shown->get_accent_color(), QColor("#0f766e"));
  EXPECT_EQ(shown->get_accent_color_dark(), QColor("#0b5e55"));
  ASSERT_EQ(shown->get_links()->count(), 1);
  EXPECT_EQ(shown->get_links()->row(0).label, "View details");
  // The first record left the queue when its window was made; the second waits there.
  EXPECT_EQ(state_.announcement_queue.size(), 1u);
  // A picture for looking at by eye. The result of saving is ignored, so a failure to write it
  // does not fail the test.
  shown->window()->grabWindow().save(KAVRI_TEST_BINARY_DIR "/announcement-window-dark.png");

  // Later ticks leave the second queued while the first is on screen, and a theme change does not
  // reach the open window.
  state_.settings["theme"] = "system";
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(state_.announcement_windows.size(), 1u);
  EXPECT_EQ(state_.announcement_queue.size(), 1u);
  EXPECT_TRUE(shown->get_dark_mode());

  // Takes effect at once, with no events handled before the visibility check. The hidden window
  // stays in the list until the next tick clears it and makes room for the second record.
  shown->invoke_dismiss();
  EXPECT_FALSE(shown->window()->isVisible());
  tick();
  ASSERT_EQ(state_.announcement_windows.size(), 1u);
  EXPECT_EQ(state_.announcement_windows[0]->get_announcement_title(), "second");
  EXPECT_FALSE(state_.announcement_windows[0]->get_dark_mode()) << "only \"dark\" is dark";
  state_.announcement_windows[0]->window()->grabWindow().save(KAVRI_TEST_BINARY_DIR
                                                              "/announcement-window-light.png");
  EXPECT_EQ(state_.announcement_windows[0]->get_links()->count(), 0);
  EXPECT_TRUE(state_.announcement_queue.empty());
}

TEST_F(AnnouncementWindows, ARecordThatCannotBeShownIsDropped) {
  struct Case {
    const char* name;
    bool create_fails, show_fails;
    size_t log_lines;
  };
  // In both cases the record leaves the queue and no window stays in the list, so a failing
  // announcement is neither retried nor able to block the ones behind it. Only the failure to show
  // leaves a log line.
  const Case cases[] = {
      {"creation fails: nothing logged", true, false, 0},
      {"showing fails: logged", false, true, 1},
  };
  for (const auto& c : cases) {
    // Both cases share one state, so the line count has to start from zero each time.
    state_.log_lines.clear();
    state_.announcement_queue.push_back(record(c.name));
    // Starts with the default operations; a case replaces just the one that is to fail, and the
    // other stays as it is.
    ui::AnnouncementWindowOps ops;
    if (c.create_fails)
      ops.create = [] {
        return util::Result<std::shared_ptr<ui::AnnouncementWindow>>(util::fail("no backend"));
      };
    if (c.show_fails)
      ops.show = [](ui::AnnouncementWindow&) { return util::Result<void>(util::fail("no")); };
    ui::show_zori_announcement_window(*main_, state_, ops);
    EXPECT_TRUE(state_.announcement_queue.empty()) << c.name;
    EXPECT_TRUE(state_.announcement_windows.empty()) << c.name;
    ASSERT_EQ(state_.log_lines.size(), c.log_lines) << c.name;
    if (c.log_lines) {
      EXPECT_EQ(state_.log_lines.back(), "Could not show the verified announcement window.");
    }
  }
}

TEST_F(AnnouncementWindows, TheCloseRequestHidesOnlyADismissibleOne) {
  for (bool dismissible : {true, false}) {
    auto a = record(dismissible ? "dismissible" : "kept");
    a.dismissible = dismissible;
    state_.announcement_queue.push_back(a);
    tick();
    ASSERT_EQ(state_.announcement_windows.size(), 1u);
    auto window = state_.announcement_windows[0];
    EXPECT_EQ(window->get_dismissible(), dismissible);
    // Sends a real close request, as the window's frame would, so the window itself can accept or
    // refuse it.
    window->window()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->window()->isVisible(), !dismissible) << a.title;
    // The kept window is still visible at this point. Hiding it lets the tick drop it, so that the
    // next round starts with an empty list and its record gets a window.
    window->window()->hide();
    tick();
  }
}

TEST_F(AnnouncementWindows, CentredAgainAQuarterSecondAfterShowing) {
  state_.announcement_queue.push_back(record("moved"));
  tick();
  ASSERT_EQ(state_.announcement_windows.size(), 1u);
  // A plain pointer is enough because the list still owns the window and no tick runs before the
  // end of the test.
  QWindow* window = state_.announcement_windows[0]->window();
  QPoint centred = window->framePosition();
  window->setFramePosition(centred + QPoint(40, 30));
  // Makes sure the move took effect. Had the position stayed the same, the wait below would
  // succeed at once and prove nothing.
  ASSERT_NE(window->framePosition(), centred);
  // The limit is four times the expected delay of 250 ms, which leaves room for a slow machine.
  EXPECT_TRUE(run_events_until([&] { return window->framePosition() == centred; }, 1000ms));
}

// The links go to xdg-open; a recording stand-in on PATH writes each argument list to a file.
TEST_F(AnnouncementWindows, OpeningALinkChecksItAgain) {
  test_support::TempDir bin;
  fs::path record_file = fs::path(bin.path()) / "opened";
  // The script appends, one argument per line, so an extra argument or a second opening would add
  // a line and spoil the exact comparison below.
  test_support::write_file(fs::path(bin.path()) / "xdg-open",
                           "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record_file.string() + "'\n");
  fs::permissions(fs::path(bin.path()) / "xdg-open", fs::perms::owner_all);
  // Copied into a string before the change, because the pointer from getenv may not outlive a
  // setenv of the same variable.
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.path() + ":" + path).c_str(), 1);
  // This plain http link and the next one, with a user name and password, must be refused; only
  // the third may reach the opener, with its outer spaces removed.
  ui::open_announcement_url("http://example.com/plain");
  ui::open_announcement_url("https://user:pw@example.com/");
  ui::open_announcement_url("  https://Example.com/news  ");
  // The shell creates the file before printf fills it, so its existence is not enough, and the
  // content is waited for separately.
  EXPECT_TRUE(run_events_until([&] { return fs::exists(record_file); }));
  std::string expected =
      *announcement::validate_announcement_link("https://Example.com/news") + "\n";
  // Only the accepted link, once, normalised; the opener is not waited for.
  EXPECT_TRUE(run_events_until([&] { return test_support::read_file(record_file) == expected; }));
  // Reached even when a check above fails, since those are EXPECTs and do not leave the test; the
  // changed PATH would otherwise stay in place for later tests.
  setenv("PATH", path.c_str(), 1);
}

}  // namespace
