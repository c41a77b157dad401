// The shell's operations on the real main window, offscreen and without a tray: the fallback to
// exit, the close request, the stored geometry, the deferred hide and file drops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QQuickWindow>
#include <QScreen>
#include <QUrl>

#include <fstream>
#include <memory>

#include "support/files_and_tickets.h"
#include "support/offscreen_qt.h"
#include "support/process.h"
#include "ui/app/window_event_hook.h"
#include "ui/callbacks/close_request.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/state/state_cell.h"
#include "ui/tray/shell_actions.h"
#include "ui/windows/windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Response = ui::WindowObject::CloseResponse;

const test_support::TempDir log_dir;
// The tray icon needs the widgets' application object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new test_support::OffscreenQt<QApplication>("unit_ui_window_glue", [] {
      ui::UI_LIFECYCLE_LOG.set(fs::path(log_dir.path()) / "lifecycle.log");
    }));

size_t lines_containing(const std::string& text) {
  size_t n = 0;
  for (const auto& line : test_support::read_lines(ui::UI_LIFECYCLE_LOG.get()))
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

void run_events_for(std::chrono::milliseconds duration) {
  auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

class WindowGlue : public ::testing::Test {
 protected:
  void SetUp() override {
    auto main = ui::AppWindow::create();
    ASSERT_TRUE(main) << main.error().chain();
    main_ = *main;
    auto quit = ui::QuitConfirmationWindow::create();
    ASSERT_TRUE(quit) << quit.error().chain();
    quit_ = *quit;
    state_.data_dir = data_.path();
    state_.events = ui::make_event_queue();
    state_.quit_window = quit_->as_weak();
    state_.transfer_logs_enabled->store(true);
  }

  test_support::TempDir data_;
  std::shared_ptr<ui::AppWindow> main_;
  std::shared_ptr<ui::QuitConfirmationWindow> quit_;
  ui::AppState state_;
};

TEST_F(WindowGlue, WithoutATrayTheIconFailsAndTheCloseActionFallsBackToExit) {
  auto icon = ui::ensure_tray_icon(state_);
  ASSERT_FALSE(icon);
  EXPECT_TRUE(icon.error().chain().starts_with("could not create system tray icon: "))
      << icon.error().chain();
  EXPECT_FALSE(state_.menu_bar_icon);

  struct Case {
    const char* close_action;
    bool hidden;
    std::string setting, toast;
  };
  const std::string notice = "托盘图标不可用，关闭主窗口时将退出程序。";
  const Case cases[] = {
      {"tray", false, "exit", notice},
      {"tray", true, "exit", notice},
      {"exit", false, "", ""},
  };
  for (const auto& c : cases) {
    test_support::TempDir data;
    ui::AppState state;
    state.data_dir = data.path();
    state.events = ui::make_event_queue();
    // The texts are checked in the form the program writes them.
    state.settings["language"] = "zh-CN";
    main_->set_close_action(QString::fromUtf8(c.close_action));
    ASSERT_TRUE(main_->show());
    if (c.hidden) ui::hide_main_window_to_tray(*main_, state);
    ASSERT_EQ(state.main_window_hidden, c.hidden);
    ui::fallback_to_exit_when_tray_unavailable(*main_, state, "no tray here");
    EXPECT_EQ(state.setting("closeAction"), c.setting) << c.close_action;
    EXPECT_EQ(main_->get_close_action(), "exit");
    EXPECT_EQ(state.toast, c.toast);
    EXPECT_EQ(state.toast_until.has_value(), !c.toast.empty());
    EXPECT_TRUE(state.tray_fallback_applied);
    EXPECT_FALSE(state.main_window_hidden) << "a hidden window is shown again";
    EXPECT_TRUE(main_->window()->isVisible());
    auto stored = ui::load_settings(ui::settings_file_path(data.path()));
    EXPECT_EQ(stored.settings.count("closeAction") ? stored.settings["closeAction"] : "",
              c.setting);
  }
  EXPECT_EQ(lines_containing("tray icon unavailable; close_action=tray; fallback_applied=true; "
                             "reason=no tray here; shell=unsupported"),
            2u);
  EXPECT_EQ(lines_containing("tray icon unavailable; close_action=exit; fallback_applied=false; "
                             "reason=no tray here; shell=unsupported"),
            1u);
}

TEST_F(WindowGlue, TheCloseRequestHidesAsksOrQuits) {
  struct Case {
    const char* what;
    const char* close_action;
    bool shutting_down, active_task, prompt_visible;
    Response response;
    bool shutdown_begun, prompt_shown;
    const char* stored;
  };
  const Case cases[] = {
      {"during shutdown", "tray", true, false, false, Response::Hide, true, false, ""},
      {"tray without a tray host falls back to exit", "tray", false, false, false, Response::Hide,
       true, false, "exit"},
      {"exit without tasks", "exit", false, false, false, Response::Hide, true, false, "exit"},
      {"exit with a running task asks", "exit", false, true, false, Response::KeepShown, false,
       true, "exit"},
      {"a prompt on screen keeps the window", "exit", false, true, true, Response::KeepShown, false,
       true, "exit"},
      {"an unknown action is exit, not stored", "bogus", false, false, false, Response::Hide, true,
       false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    quit_->window()->hide();
    test_support::TempDir data;
    ui::AppState built;
    built.data_dir = data.path();
    built.events = ui::make_event_queue();
    built.quit_window = quit_->as_weak();
    built.shutting_down = c.shutting_down;
    if (c.active_task) {
      ui::TransferTask task;
      task.group = "send:1";
      task.status = ui::TaskStatus::Transferring;
      built.send_tasks.push_back(std::move(task));
    }
    if (c.prompt_visible) {
      ASSERT_TRUE(quit_->show());
    }
    main_->set_close_action(QString::fromUtf8(c.close_action));
    auto shared = std::make_shared<ui::StateCell>(std::move(built));
    auto response = ui::handle_main_window_close(main_->as_weak(), shared);
    EXPECT_EQ(response, c.response);
    auto state = shared->borrow();
    EXPECT_EQ(state->shutting_down, c.shutdown_begun);
    EXPECT_EQ(quit_->window()->isVisible(), c.prompt_shown);
    EXPECT_EQ(state->setting("closeAction"), c.stored);
  }
}

TEST_F(WindowGlue, TheStoredPlaceIsRestoredAndTheSizeKeptWithinBounds) {
  struct Case {
    ui::SettingsMap stored;
    QPoint position;
    QSize size;
  };
  const Case cases[] = {
      {{{"windowX", "30"}, {"windowY", "40"}, {"windowWidth", "900"}, {"windowHeight", "600"}},
       {30, 40},
       {900, 600}},
      {{{"windowX", "5"}, {"windowY", "6"}, {"windowWidth", "300"}, {"windowHeight", "100"}},
       {5, 6},
       {720, 440}},
  };
  for (const auto& c : cases) {
    state_.settings = c.stored;
    ui::restore_window_geometry(*main_, state_);
    EXPECT_EQ(main_->window()->position(), c.position);
    EXPECT_EQ(main_->window()->size(), c.size);
  }
  main_->window()->setPosition(71, 82);
  main_->window()->resize(1000, 700);
  ui::persist_window_geometry(*main_, state_);
  auto stored = ui::load_settings(ui::settings_file_path(data_.path())).settings;
  EXPECT_EQ(stored["windowX"], "71");
  EXPECT_EQ(stored["windowY"], "82");
  EXPECT_EQ(stored["windowWidth"], "1000");
  EXPECT_EQ(stored["windowHeight"], "700");
}

TEST_F(WindowGlue, APopupIsCentredOnItsOwnersMonitor) {
  QRect screen = main_->window()->screen()->geometry();
  for (QSize size : {QSize(400, 300), QSize(screen.width() + 50, 100)}) {
    quit_->window()->resize(size);
    ui::center_window_on_owner_monitor(*quit_->window(), *main_->window());
    EXPECT_EQ(quit_->window()->position(),
              QPoint(screen.x() + std::max(screen.width() - size.width(), 0) / 2,
                     screen.y() + std::max(screen.height() - size.height(), 0) / 2));
  }
}

TEST_F(WindowGlue, TheDeferredHideRunsAfterTheCurrentHandler) {
  ASSERT_TRUE(main_->show());
  ui::defer_window_action(*main_);
  EXPECT_TRUE(main_->window()->isVisible()) << "nothing happens before the loop turns";
  run_events_for(100ms);
  EXPECT_FALSE(main_->window()->isVisible());
  EXPECT_EQ(lines_containing("deferred window action queued: Hide"), 1u);
  EXPECT_EQ(lines_containing("deferred window action executing: Hide; "
                             "framework_visible_before=true"),
            1u);
  EXPECT_EQ(lines_containing("deferred hide completed; hide_result=ok; visible_after=false"), 1u);
}

TEST_F(WindowGlue, FilesDroppedOnTheSendPageBecomeOneBatch) {
  test_support::TempDir files;
  const std::string a = files / "a.txt", b = files / "b.txt", folder = files / "folder";
  std::ofstream(a) << "a";
  std::ofstream(b) << "b";
  fs::create_directories(folder);
  auto cells = std::make_shared<ui::HookCells>();
  ui::WindowEventHook hook(main_->as_weak(), cells, data_.path(), state_.transfer_logs_enabled);
  main_->window()->installEventFilter(&hook);
  auto drop = [&](std::vector<std::string> paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    data.setUrls(urls);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main_->window(), &event);
  };

  main_->set_current_page("history");
  drop({a});
  EXPECT_TRUE(cells->pending_drop_paths.empty()) << "only the Send page takes files";
  EXPECT_FALSE(main_->get_main_drop_hover());

  main_->set_current_page("send");
  drop({a, folder});
  drop({b, a, files / "missing"});
  EXPECT_EQ(cells->pending_drop_paths.size(), 5u);
  EXPECT_TRUE(main_->get_main_drop_hover()) << "the highlight stays until the batch is flushed";

  auto scans = ui::flush_drop_batch(*main_, state_, std::move(cells->pending_drop_paths));
  EXPECT_FALSE(main_->get_main_drop_hover());
  ASSERT_EQ(state_.attachments.size(), 3u);
  EXPECT_EQ(state_.attachments[0].path, fs::canonical(a).string());
  EXPECT_TRUE(state_.attachments[1].is_folder());
  ASSERT_EQ(scans.size(), 1u);
  EXPECT_EQ(scans[0].scan_id, *state_.attachments[1].scan_id);
  ASSERT_GE(state_.log_lines.size(), 2u);
  auto last = state_.log_lines.back();
  EXPECT_NE(last.find("Attachment list updated: added 3 item(s), ignored 2 duplicate/missing "
                      "item(s)"),
            std::string::npos)
      << last;
  // Each added item logs its icon between the batch line and the summary.
  auto flushed = state_.log_lines[state_.log_lines.size() - 5];
  EXPECT_NE(flushed.find("drop batch flushed: 5 path(s), 1 folder(s), 4 file(s)"),
            std::string::npos)
      << flushed;
  for (size_t i = state_.log_lines.size() - 4; i < state_.log_lines.size() - 1; ++i)
    EXPECT_NE(state_.log_lines[i].find("Windows Shell icon extracted for attachment"),
              std::string::npos)
        << state_.log_lines[i];

  // The drag-and-drop log names no file.
  std::ifstream log(fs::path(data_.path()) / "logs" / "kavri-zori-ui-dragdrop.log");
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_EQ(text.find("a.txt"), std::string::npos);
  EXPECT_NE(text.find("DroppedFile received: kind=folder, page=send, accepted=true; path "
                      "redacted"),
            std::string::npos);
  EXPECT_NE(text.find("DroppedFile received: kind=file, page=history, accepted=false"),
            std::string::npos);
}

}  // namespace
