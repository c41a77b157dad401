// The incoming-request window on a real X server: real senders ask the real receive service, the
// publishing pass pops their requests up one after the other centred on the main window, and the
// window's own buttons answer them.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "integration/desktop/desktop_lab.h"
#include "integration/ui_process/engine_services.h"
#include "support/desktop_fixture.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/dispatch/poll_events.h"
#include "ui/publishing/sync_ui.h"
#include "ui/state/state_cell.h"
#include "ui/transfers/receive_starters.h"
#include "ui/transfers/window_control.h"
#include "ui/windows/windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A network namespace with only loopback for the whole program, made before any thread exists;
// then the lab's X server and session bus, the engines' rendezvous and the application.
class Lab : public ::testing::Environment, public ui_process_test::EngineServices {
 public:
  // The order matters: unshare moves only the calling thread, and threads and children started
  // afterwards inherit its namespace. The X server, the rendezvous and Qt's own threads must
  // therefore come after it, and the environment must be complete before the application reads it.
  void SetUp() override {
    if (unshare(CLONE_NEWNET) != 0 || std::system("ip link set lo up") != 0) {
      // Only the reason is kept here. The fixture asserts that it is empty, so a machine without
      // these rights fails the tests instead of skipping them.
      why_not = "needs a network namespace of its own (root and ip)";
      return;
    }
    lab_ = std::make_unique<desktop_lab::Lab>(false);
    display = lab_->display();
    setenv("DISPLAY", display.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", lab_->bus().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    start();
    // Qt takes the graphics API and the default alpha setting into account only for windows
    // created later, so both are set before the fixture builds any.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickWindow::setDefaultAlphaBuffer(true);
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  // The application goes first because it is still connected to the lab's X server. After an early
  // return from SetUp both pointers are null and the resets do nothing.
  void TearDown() override {
    app_.reset();
    lab_.reset();
  }

  static inline std::string display;
  static inline std::string why_not;

 private:
  std::unique_ptr<desktop_lab::Lab> lab_;
  // QGuiApplication keeps references to argc and argv, so they are members declared before app_
  // and outlive it.
  int argc_ = 1;
  char name_[40] = "integration_ui_request_window";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

// gtest owns and deletes the environment; this pointer only lets the fixture reach the rendezvous.
Lab* lab = static_cast<Lab*>(::testing::AddGlobalTestEnvironment(new Lab));

desktop_lab::WindowInfo on_server(QWindow& window) {
  return desktop_lab::window_info(Lab::display, uint32_t(window.winId()))
      .value_or(desktop_lab::WindowInfo{});
}

// Puts all five fields in one string, such as "150,100 1000x640 viewable", so that comparing
// strings compares whole windows and a failure prints both.
std::string text(const desktop_lab::WindowInfo& g) {
  return std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.width) + "x" +
         std::to_string(g.height) + (g.viewable ? " viewable" : " unmapped");
}

class RequestWindowOnX : public test_support::DesktopFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Lab::why_not.empty()) << Lab::why_not;
    ASSERT_NO_FATAL_FAILURE(start_desktop(
        test_support::kMainWindow | test_support::kTasksWindow | test_support::kRequestWindow,
        test_support::engine_child_state(data.path(), out.path(), lab->rendezvous->url())));

    main_window->window()->setGeometry(150, 100, 1000, 640);
    ASSERT_TRUE(main_window->show());
    ASSERT_TRUE(wait_for([&] { return on_server(*main_window->window()).viewable; }, 10s));

    {
      // The borrow ends with this block, before the ticks of the next wait take their own.
      auto s = shared->borrow();
      ui::start_lan_receive_service(*s, nullptr);
      ASSERT_TRUE(s->processes.contains("lan-recv")) << s->notice;
      ASSERT_TRUE(s->last_log_path);
      service_log = *s->last_log_path;
    }
    ASSERT_TRUE(
        wait_for([&] { return state().lan_discovery.announcement().ticket.has_value(); }, 20s))
        << service_output();
    ticket = test_support::loopback_only(*state().lan_discovery.announcement().ticket);
  }

  // The senders go before the desktop they talk to is torn down, and before the temporary folders
  // they read from.
  void TearDown() override {
    senders.clear();
    DesktopFixture::TearDown();
  }

  // One tick of the desktop as its timer runs it: the events, then the publishing pass.
  void tick() {
    {
      // The borrow is released before the event loop runs, so a handler called from there can
      // borrow the state itself.
      auto s = shared->borrow();
      ui::poll_events(*main_window, *s);
      ui::sync_ui(*main_window, *s);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (auto& sender : senders) sender->pump(0ms);
  }

  // The condition is tested after each tick and before the deadline, so it is checked at least
  // once and success on the last tick still counts.
  bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      tick();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
  }

  // The returned reference stays valid when later senders are added: the vector may move its
  // pointers, but not the children they own.
  test_support::Child& send(const std::string& name, size_t size, unsigned seed) {
    fs::path file = fs::path(source.path()) / name;
    test_support::write_file(file, test_support::random_bytes(size, seed));
    auto command = test_support::engine({"send", ticket, file.string(), "--no-relay"});
    // Replaces the data home that the environment setup gave to this program, so the senders do
    // not share the desktop's.
    command.env["XDG_DATA_HOME"] = sender_home.path();
    senders.push_back(std::make_unique<test_support::Child>(command));
    return *senders.back();
  }

  std::vector<std::string> request_keys() {
    std::vector<std::string> keys;
    for (const auto& request : state().pending_requests) keys.push_back(request.session_key);
    return keys;
  }

  // Where the request window must stand on the server: centred on the main window.
  desktop_lab::WindowInfo centred() {
    QQuickWindow* main = main_window->window();
    QQuickWindow* own = request_window->window();
    // With the main window at 150,100 sized 1000x640 and a request window of 420x300, this gives x
    // = 150 + 580 / 2 = 440 and y = 100 + 340 / 2 = 270. The size is the window's own, so the
    // check is about position and visibility.
    return {main->x() + (main->width() - own->width()) / 2,
            main->y() + (main->height() - own->height()) / 2, own->width(), own->height(), true};
  }

  // Lets the toolkit and the server settle until the window stands there, or 5 s have passed.
  std::string settle_at(const desktop_lab::WindowInfo& expected) {
    // Returns the last state seen even on a timeout, so the caller's comparison shows where the
    // window really stood.
    auto deadline = std::chrono::steady_clock::now() + 5s;
    desktop_lab::WindowInfo now = on_server(*request_window->window());
    while (text(now) != text(expected) && std::chrono::steady_clock::now() < deadline) {
      tick();
      std::this_thread::sleep_for(5ms);
      now = on_server(*request_window->window());
    }
    return text(now);
  }

  std::string service_output() { return test_support::read_file(service_log); }

  test_support::TempDir data, out, source, sender_home;
  fs::path service_log;
  std::string ticket;
  std::vector<std::unique_ptr<test_support::Child>> senders;
};

TEST_F(RequestWindowOnX, RequestsPopUpCentredOneAfterTheOther) {
  test_support::Child& first = send("first.bin", 120000, 1);
  ASSERT_TRUE(wait_for([&] { return request_keys().size() == 1; }, 20s)) << service_output();
  // Started only once the first request is pending, which fixes the order: keys[0] belongs to
  // first.bin and keys[1] to second.bin.
  test_support::Child& second = send("second.bin", 90000, 2);
  ASSERT_TRUE(wait_for([&] { return request_keys().size() == 2; }, 20s)) << service_output();
  // Copied now, because answering a request changes the pending list.
  const std::vector<std::string> keys = request_keys();

  // The first request stands on the server, centred on the main window.
  EXPECT_EQ(request_window->get_request_id().toStdString(), keys[0]);
  EXPECT_EQ(settle_at(centred()), text(centred()));
  EXPECT_FALSE(request_window->get_summary().isEmpty());
  auto deadline = std::chrono::steady_clock::now() + 1s;
  while (std::chrono::steady_clock::now() < deadline) tick();
  QImage picture = request_window->window()->grabWindow();
  ASSERT_FALSE(picture.isNull());
  fs::path folder = fs::path(KAVRI_TEST_BINARY_DIR) / "screenshots";
  fs::create_directories(folder);
  ASSERT_TRUE(
      picture.save(QString::fromStdString((folder / "incoming_request_window.png").string())));

  // Approving it from its own button shows the next request at once, centred again.
  request_window->window()->setPosition(0, 0);
  // The window has just been moved to the corner, so it cannot pass the next position check merely
  // by staying where the first request put it.
  request_window->invoke_approve_request(QString::fromStdString(keys[0]));
  // No tick runs between the approval and this check, so the handler itself must switch to the
  // next request.
  EXPECT_EQ(request_window->get_request_id().toStdString(), keys[1]);
  EXPECT_EQ(settle_at(centred()), text(centred()));

  // Declining the second leaves nothing to show: the window goes.
  request_window->invoke_decline_request(QString::fromStdString(keys[1]));
  ASSERT_TRUE(wait_for([&] { return !on_server(*request_window->window()).viewable; }, 5s));
  EXPECT_EQ(request_window->get_request_id(), "");

  auto first_sent = first.wait(30s);
  EXPECT_EQ(first_sent.exit_status, 0) << first_sent.out << first_sent.err;
  auto second_sent = second.wait(30s);
  // A declined sender ends with status 1, an approved one with 0.
  EXPECT_EQ(second_sent.exit_status, 1) << second_sent.out << second_sent.err;
  EXPECT_EQ(test_support::read_file(fs::path(out.path()) / "first.bin"),
            test_support::read_file(fs::path(source.path()) / "first.bin"));
  EXPECT_FALSE(fs::exists(fs::path(out.path()) / "second.bin"));
}

}  // namespace
