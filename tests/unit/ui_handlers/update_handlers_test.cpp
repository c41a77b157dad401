// The update dialog's callbacks, the download page, the log folder, the notice and the main
// window's close request.
#include <QCloseEvent>
#include <QQuickWindow>

#include <fstream>

#include "handlers_fixture.h"
#include "ui/state/transfer_tracking.h"

namespace handlers_test {
namespace {

// Raises the update dialog's callbacks and sends close requests to the main window, then checks
// the state's flags, the window's properties, the lifecycle lines and what the opener was given.
// Checks and downloads finish through the event queue, so those tests keep polling until the
// running flag clears, and they are skipped where the process is not isolated from the network.
// CloseRequest extends the fixture to reuse its running transfer, which is what makes an install
// or an exit hold back.
class UpdateHandlers : public Handlers {
 protected:
  // The address lies in the reserved invalid domain, which never resolves, so a download started
  // with it has to fail.
  update::UpdateInfo known_update() {
    update::UpdateInfo info;
    info.version = "9.0.0";
    info.url = "https://example.invalid/update.zip";
    info.size = 10;
    return info;
  }
  // A task entry alone, with no child process behind it, is enough for the handlers to count a
  // transfer as running.
  void running_transfer() {
    ui::TransferTask task;
    task.group = "send:busy";
    task.status = ui::TaskStatus::Transferring;
    state().send_tasks.push_back(task);
  }
};

TEST_F(UpdateHandlers, CheckUpdatesOpensTheDialogForAKnownUpdateAndStartsOneCheckAtATime) {
  // With an update already known the callback only opens the dialog; no check may start.
  state().update_info = known_update();
  raise("check_updates");
  EXPECT_TRUE(window->get_show_update_dialog());
  EXPECT_FALSE(state().update_check_running);
  EXPECT_FALSE(window->get_update_checking());

  // The skip returns from the test here, so the part above is still checked on machines without
  // isolation.
  if (!process().isolated) GTEST_SKIP() << "a check would leave this machine";
  state().update_info.reset();
  window->set_show_update_dialog(false);
  window->set_update_error(QStringLiteral("old"));
  raise("check_updates");
  EXPECT_TRUE(state().update_check_running);
  EXPECT_TRUE(window->get_update_checking());
  EXPECT_EQ(window->get_update_error(), QString());
  EXPECT_EQ(window->get_update_status().toStdString(), "正在检查更新…");
  // A second check would replace this marker with its own status text, so its survival shows that
  // the raise did nothing while the first check ran.
  window->set_update_status(QStringLiteral("marker"));
  raise("check_updates");
  EXPECT_EQ(window->get_update_status(), QStringLiteral("marker"));
  // The one check ends (unreachable here) through the event queue.
  EXPECT_TRUE(wait_until(
      [&] {
        poll();
        return !state().update_check_running;
      },
      30s));
  // The dialog was closed above, and a check that found nothing must not open it.
  EXPECT_FALSE(window->get_show_update_dialog());
}

TEST_F(UpdateHandlers, DownloadUpdateNeedsAKnownUpdateAndNoRunningDownload) {
  raise("download_update");
  EXPECT_FALSE(state().update_download_running);
  EXPECT_FALSE(window->get_update_downloading());

  state().update_info = known_update();
  // The state says running while the window says not downloading. The second raise must leave both
  // this mismatch and the kept path untouched, which shows that it returned before doing any work.
  state().update_download_running = true;
  state().downloaded_update = "/kept";
  raise("download_update");
  EXPECT_EQ(state().downloaded_update, "/kept");
  EXPECT_FALSE(window->get_update_downloading());
}

TEST_F(UpdateHandlers, DownloadUpdateStartsAndReportsThroughTheQueue) {
  if (!process().isolated) GTEST_SKIP() << "a download would leave this machine";
  state().update_info = known_update();
  // Leftovers of an earlier download: both the path and the ready mark must go as soon as a new
  // one starts, so that the old archive cannot be installed meanwhile.
  state().downloaded_update = "/old";
  window->set_update_ready(true);
  raise("download_update");
  EXPECT_TRUE(state().update_download_running);
  EXPECT_FALSE(state().downloaded_update);
  EXPECT_TRUE(window->get_update_downloading());
  EXPECT_FALSE(window->get_update_ready());
  EXPECT_EQ(window->get_update_status().toStdString(), "正在准备更新…");
  // The outcome reaches the state only when poll handles the queue, so waiting without polling
  // would run into the time limit.
  EXPECT_TRUE(wait_until(
      [&] {
        poll();
        return !state().update_download_running;
      },
      30s));
  EXPECT_EQ(window->get_update_error().toStdString(), "下载更新失败，请检查网络后重试。");
}

TEST_F(UpdateHandlers, InstallUpdateWaitsForRunningTransfers) {
  // With nothing downloaded the callback returns without an error text.
  raise("install_update");
  EXPECT_EQ(window->get_update_error(), QString());

  fs::path archive = fs::path(dir.path()) / "update.zip";
  // The archive really exists, which leaves the running transfer as the reason for holding back.
  std::ofstream(archive) << "zip";
  state().downloaded_update = archive.string();
  running_transfer();
  raise("install_update");
  EXPECT_EQ(window->get_update_error().toStdString(), "请先完成正在进行的传输，再重启安装更新。");
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_FALSE(state().shutting_down);
}

TEST_F(UpdateHandlers, InstallerThatCannotStartKeepsTheApplicationAndOpensTheArchive) {
  // A file where the updates folder belongs: the launcher cannot write its script, so the
  // installer does not start (the test program itself would pass as an installed program).
  std::ofstream(state().data_dir / "updates") << "not a folder";
  fs::path archive = fs::path(dir.path()) / "update.zip";
  std::ofstream(archive) << "zip";
  state().downloaded_update = archive.string();
  raise("install_update");
  EXPECT_FALSE(state().shutting_down);
  EXPECT_FALSE(window->get_update_error().isEmpty());
  // The same text appears as error and as status.
  EXPECT_EQ(window->get_update_error(), window->get_update_status());
  ASSERT_TRUE(wait_until([&] { return !opened().empty(); }));
  EXPECT_EQ(opened().front(), archive.string());
  // The log line is required only while transfer logs are on; with them off, the second half of
  // the condition lets the check pass.
  EXPECT_TRUE(std::any_of(state().log_lines.begin(), state().log_lines.end(),
                          [](auto& line) {
                            return line.starts_with("could not launch update installer: ");
                          }) ||
              !state().transfer_logs_enabled->load());
}

TEST_F(UpdateHandlers, OpenLogsOpensTheFolderOfTheNewestChildLogElseLogs) {
  fs::path child_logs = fs::path(dir.path()) / "child-logs";
  // Neither this log file nor its folder has been created, so the directory check below shows that
  // the callback makes the folder before opening it.
  state().last_log_path = (child_logs / "kavri-zori-ui-send-1.log").string();
  raise("open_logs");
  ASSERT_TRUE(wait_until([&] { return opened().size() == 1; }));
  EXPECT_EQ(opened()[0], child_logs.string());
  EXPECT_TRUE(fs::is_directory(child_logs));

  // Without a newest child log the folder falls back to logs under the data folder.
  state().last_log_path.reset();
  raise("open_logs");
  ASSERT_TRUE(wait_until([&] { return opened().size() == 2; }));
  EXPECT_EQ(opened()[1], (fs::path(dir.path()) / "logs").string());
  EXPECT_TRUE(fs::is_directory(fs::path(dir.path()) / "logs"));
}

TEST_F(UpdateHandlers, DownloadPageOpensOnlyTheProductPage) {
  // The product site of the build's default settings.
  const std::string page = "https://raroruvud.app/raroruvud#linux";
  raise("open_download_url", QStringLiteral("https://example.com/raroruvud"));
  raise("open_download_url", QString::fromStdString(page));
  ASSERT_TRUE(wait_until([&] { return !opened().empty(); }));
  // The foreign address was raised first, so it would be expected at the front if it had been
  // opened too.
  EXPECT_EQ(opened().front(), page);
}

TEST_F(UpdateHandlers, DismissErrorClearsTheNoticeWithOrWithoutTheWindow) {
  state().notice = "出错了";
  raise("dismiss_error");
  EXPECT_EQ(state().notice, "");
  EXPECT_EQ(window->get_error_message(), QString());
  state().notice = "又出错了";
  // Invoked from another thread this time. The next line checks without polling or waiting, so the
  // notice must be cleared by the time the helper returns.
  on_other_thread([&] { window->invoke_dismiss_error(); });
  EXPECT_EQ(state().notice, "");
}

class CloseRequest : public UpdateHandlers {
 protected:
  // The window system's close request, as the toolkit delivers it.
  void close_main_window() {
    QCloseEvent event;
    // sendEvent delivers the event before it returns, so the tests can check the outcome directly
    // afterwards.
    QCoreApplication::sendEvent(window->window(), &event);
  }
  // Compares whole lines, so a changed log text in the handler has to be changed in these tests as
  // well.
  bool has_line(const std::string& text) {
    auto lines = new_lifecycle_lines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
};

TEST_F(CloseRequest, ExitWithoutTransfersStartsTheShutdownAndHides) {
  window->window()->show();
  // The stored action is removed first, so the exit found in the file later is not one the test
  // started with.
  state().settings.erase("closeAction");
  raise("close_action_changed", QStringLiteral("exit"));
  close_main_window();
  EXPECT_TRUE(state().shutting_down);
  EXPECT_FALSE(window->window()->isVisible());
  EXPECT_EQ(saved_settings()["closeAction"], "exit");
  EXPECT_TRUE(has_line("close request selected exit; application shutdown started"));
}

TEST_F(CloseRequest, ExitWithARunningTransferAsksFirstAndKeepsTheWindow) {
  window->window()->show();
  running_transfer();
  // A leftover from an earlier prompt. The window is visible at this close, so the flag must be
  // reset to say so.
  state().hidden_before_quit_prompt = true;
  close_main_window();
  EXPECT_FALSE(state().shutting_down);
  EXPECT_TRUE(window->window()->isVisible());
  EXPECT_TRUE(quit_window->window()->isVisible());
  EXPECT_FALSE(state().hidden_before_quit_prompt);
  EXPECT_TRUE(has_line("close request found active tasks; waiting for quit confirmation"));
  // The confirmation on screen: a second close keeps the window and shows no second one.
  auto before = new_lifecycle_lines().size();
  // Only lines from the earlier count onwards are searched below, because the first close has
  // already logged the same sentence once.
  close_main_window();
  EXPECT_TRUE(window->window()->isVisible());
  auto lines = new_lifecycle_lines();
  EXPECT_EQ(std::count(lines.begin() + before, lines.end(),
                       "close request found active tasks; waiting for quit confirmation"),
            0);
}

// The window asks for tray but no icon can be made, so this one close request both saves exit and
// carries it out: the shutdown starts and the window hides.
TEST_F(CloseRequest, TrayWithoutATrayFallsBackToExitAndSavesIt) {
  window->window()->show();
  window->set_close_action(QStringLiteral("tray"));
  close_main_window();
  EXPECT_EQ(window->get_close_action(), QStringLiteral("exit"));
  EXPECT_EQ(saved_settings()["closeAction"], "exit");
  EXPECT_TRUE(state().shutting_down);
  EXPECT_FALSE(window->window()->isVisible());
}

TEST_F(CloseRequest, AnUnknownActionIsTreatedAsExitWithoutBeingStored) {
  window->window()->show();
  state().settings["closeAction"] = "tray";
  window->set_close_action(QStringLiteral("minimise"));
  close_main_window();
  EXPECT_TRUE(state().shutting_down);
  // The unknown value steers this close only. The state and the file both keep the user's tray.
  EXPECT_EQ(state().setting("closeAction"), "tray");
  EXPECT_EQ(saved_settings()["closeAction"], "tray");
}

TEST_F(CloseRequest, DuringShutdownTheWindowAlwaysHides) {
  window->window()->show();
  // A running transfer would normally bring up the quit confirmation. With the shutdown under way
  // that question is skipped, so the close cannot get stuck behind it.
  running_transfer();
  state().shutting_down = true;
  close_main_window();
  EXPECT_FALSE(window->window()->isVisible());
  EXPECT_FALSE(quit_window->window()->isVisible());
  EXPECT_TRUE(has_line("close requested while shutdown is already in progress; allowing hide"));
}

}  // namespace
}  // namespace handlers_test
