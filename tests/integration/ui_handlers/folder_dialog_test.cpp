// The receive folder's real dialog over the real main window on an X server of the test's own:
// it opens with the state released, shows over the main window, and Escape cancels it without
// changing anything. The program runs in a network namespace of its own with only loopback.
#include <gtest/gtest.h>

#include <sched.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "support/files_and_tickets.h"
#include "support/process.h"
#include "support/x_display.h"
#include "ui/callbacks/handlers.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/state/state_cell.h"
#include "ui/tray/shell_actions.h"
#include "ui/windows/windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Display : ::testing::Environment {
  void SetUp() override {
    // Nothing this program sends leaves the machine.
    isolated = unshare(CLONE_NEWNET) == 0 && std::system("ip link set lo up") == 0;
    test_support::ProcessSpec spec;
    // The server ends with this program, however it ends.
    spec.program = "/usr/bin/setpriv";
    spec.args = {"--pdeathsig", "TERM",      "/usr/bin/Xvfb", display_slot.name(),
                 "-displayfd",  "1",         "-screen",       "0",
                 "1280x800x24", "-nolisten", "tcp",           "-noreset"};
    x_server = std::make_unique<test_support::Child>(spec);
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (x_server->out().find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      x_server->pump(50ms);
    std::string number = x_server->out().substr(0, x_server->out().find('\n'));
    ASSERT_FALSE(number.empty()) << "the X server named no display";
    display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("QT_QPA_PLATFORMTHEME");
    // The route state stays out of the machine's own service settings.
    setenv("KAVRI_RENDEZVOUS_URL", "http://127.0.0.1:9", 1);
    ui::UI_LIFECYCLE_LOG.set(fs::path(dir.path()) / "lifecycle.log");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    app = std::make_unique<QApplication>(argc, argv);
    // A tray host docks the menu-bar icon (the XEmbed tray: there is no session bus here).
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    test_support::ProcessSpec tray_spec;
    tray_spec.program = "/usr/bin/setpriv";
    tray_spec.args = {"--pdeathsig", "TERM",  "/usr/bin/trayer", "--edge", "bottom",
                      "--align",     "right", "--SetDockType",   "false"};
    tray_spec.env["DISPLAY"] = display;
    tray = std::make_unique<test_support::Child>(tray_spec);
  }
  void TearDown() override {
    tray.reset();
    app.reset();
    x_server.reset();
  }

  test_support::TempDir dir;
  test_support::DisplaySlot display_slot;
  std::unique_ptr<test_support::Child> x_server, tray;
  std::unique_ptr<QApplication> app;
  std::string display;
  bool isolated = false;
  int argc = 1;
  char name[32] = "integration_ui_handlers";
  char* argv[2] = {name, nullptr};
};

Display* const display = static_cast<Display*>(::testing::AddGlobalTestEnvironment(new Display()));

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Runs a command against the test's display; its exit status.
int on_display(const std::string& command) {
  return std::system(("DISPLAY=" + display->display + " " + command).c_str());
}

// The shown widget file dialog, or null.
QFileDialog* shown_folder_dialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
      return dialog;
  return nullptr;
}

TEST(FolderDialog, OpensOverTheMainWindowAndEscapeCancelsIt) {
  test_support::TempDir data;
  fs::path out = fs::path(data.path()) / "received";
  fs::create_directories(out);
  ui::AppState built;
  built.data_dir = data.path();
  built.events = ui::make_event_queue();
  built.settings["recvOut"] = out.string();
  auto shared = std::make_shared<ui::StateCell>(std::move(built));
  auto created = ui::AppWindow::create();
  ASSERT_TRUE(created) << created.error().report();
  auto window = *created;
  window->set_recv_out_dir(QString::fromStdString(out.string()));
  ui::bind_callbacks(*window, shared);
  window->window()->show();
  window->window()->requestActivate();
  ASSERT_TRUE(wait_until([&] { return window->window()->isExposed(); }));

  ASSERT_TRUE(QMetaObject::invokeMethod(window->window(), "choose_receive_directory"));
  QFileDialog* dialog = nullptr;
  ASSERT_TRUE(wait_until([&] { return (dialog = shown_folder_dialog()); }))
      << test_support::read_file(fs::path(display->dir.path()) / "lifecycle.log");
  // The dialog is open and the state is free for the tick meanwhile.
  EXPECT_FALSE(shared->borrowed());
  // It stands over the main window, in folder mode.
  ASSERT_NE(dialog->windowHandle(), nullptr);
  EXPECT_EQ(dialog->windowHandle()->transientParent(), window->window());
  EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
  // Time for the dialog to be drawn, for the picture only.
  wait_until([] { return false; }, 500ms);
  EXPECT_EQ(on_display("import -window root " KAVRI_TEST_BINARY_DIR "/folder_dialog_open.png"), 0);

  ASSERT_TRUE(wait_until([&] { return dialog->isActiveWindow(); }));
  EXPECT_EQ(on_display("xdotool key Escape"), 0);
  ASSERT_TRUE(wait_until([&] { return !shown_folder_dialog(); }));
  // Time for the window to draw itself without the dialog, for the picture only.
  wait_until([] { return false; }, 500ms);
  EXPECT_EQ(on_display("import -window root " KAVRI_TEST_BINARY_DIR "/folder_dialog_closed.png"),
            0);
  EXPECT_EQ(window->get_recv_out_dir().toStdString(), out.string());
  EXPECT_EQ(shared->borrow()->setting("recvOut"), out.string());
  EXPECT_FALSE(fs::exists(fs::path(data.path()) / "kavri-zori-ui.properties"));
}

TEST(CloseRequest, TrayHidesTheWindowWhileATransferGoesOn) {
  test_support::TempDir data;
  ui::AppState built;
  built.data_dir = data.path();
  built.events = ui::make_event_queue();
  built.settings["closeAction"] = "tray";
  ui::TransferTask task;
  task.group = "send:busy";
  task.status = ui::TaskStatus::Transferring;
  built.send_tasks.push_back(task);
  auto shared = std::make_shared<ui::StateCell>(std::move(built));
  auto created = ui::AppWindow::create();
  ASSERT_TRUE(created) << created.error().report();
  auto window = *created;
  window->set_close_action(QStringLiteral("tray"));
  ui::bind_callbacks(*window, shared);
  window->window()->show();
  ASSERT_TRUE(wait_until([&] { return window->window()->isExposed(); }));
  // The tray host may still be coming up: the icon is asked for until it docks.
  ASSERT_TRUE(wait_until([&] {
    auto state = shared->borrow();
    return ui::ensure_tray_icon(*state).has_value();
  }));

  QCloseEvent event;
  QCoreApplication::sendEvent(window->window(), &event);
  EXPECT_FALSE(window->window()->isVisible());
  auto state = shared->borrow();
  EXPECT_TRUE(state->main_window_hidden);
  EXPECT_FALSE(state->shutting_down);
  EXPECT_EQ(state->send_tasks.front().status, ui::TaskStatus::Transferring);
  EXPECT_EQ(state->setting("closeAction"), "tray");
}

}  // namespace
