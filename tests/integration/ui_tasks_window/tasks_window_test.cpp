// The transfer-tasks window on a real X server: the slide's geometry as the server has it, the
// window system's close request, and pictures of the window in both appearances.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "integration/desktop/desktop_lab.h"
#include "support/desktop_fixture.h"
#include "ui/state/state_cell.h"
#include "ui/transfers/window_control.h"
#include "ui/windows/windows.h"

namespace {

using namespace std::chrono_literals;

// The lab's X server and session bus, and the application on them.
class XDisplay : public ::testing::Environment {
 public:
  void SetUp() override {
    lab_ = std::make_unique<desktop_lab::Lab>(false);
    display = lab_->display();
    setenv("DISPLAY", display.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", lab_->bus().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The window's margin around its panel is transparent.
    QQuickWindow::setDefaultAlphaBuffer(true);
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  void TearDown() override {
    app_.reset();
    lab_.reset();
  }

  static inline std::string display;

 private:
  std::unique_ptr<desktop_lab::Lab> lab_;
  int argc_ = 1;
  char name_[32] = "integration_ui_tasks_window";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new XDisplay);

using XGeometry = desktop_lab::WindowInfo;

XGeometry x_geometry(uint32_t window) {
  return desktop_lab::window_info(XDisplay::display, window).value_or(XGeometry{});
}

bool same(const XGeometry& a, const XGeometry& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
         a.viewable == b.viewable;
}

std::string text(const XGeometry& g) {
  return std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.width) + "x" +
         std::to_string(g.height) + (g.viewable ? " viewable" : " unmapped");
}

// Lets the toolkit talk to the server until the window has the geometry (or 5 s have passed).
std::string settle(uint32_t window, const XGeometry& expected) {
  auto deadline = std::chrono::steady_clock::now() + 5s;
  XGeometry now = x_geometry(window);
  while (!same(now, expected) && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(5ms);
    now = x_geometry(window);
  }
  return text(now);
}

XGeometry expected(const ui::WindowGeometry& g, bool viewable) {
  return {g.position.x, g.position.y, g.size.width, g.size.height, viewable};
}

class TasksWindowOnX : public test_support::DesktopFixture {
 protected:
  void SetUp() override {
    ui::AppState state;
    state.clock.steady = [this] { return steady_; };
    state.clock.wall_ms = [] { return uint64_t(1'700'000'000'000); };
    ASSERT_NO_FATAL_FAILURE(
        start_desktop(test_support::kMainWindow | test_support::kTasksWindow, std::move(state)));
    main_window->window()->setGeometry(200, 150, 1000, 700);
    tasks_window->window()->resize(680, 380);
    ASSERT_TRUE(main_window->show());
    QQuickWindow* main_native = main_window->window();
    ASSERT_EQ(settle(uint32_t(main_native->winId()), {200, 150, 1000, 700, true}),
              text({200, 150, 1000, 700, true}));
  }

  uint32_t tasks_id() { return uint32_t(tasks_window->window()->winId()); }
  void frame_at(std::chrono::milliseconds at, ui::Instant from) {
    steady_ = from + at;
    auto state = shared->borrow();
    ui::advance_task_window_animation(*main_window, *state);
  }
  ui::WindowGeometry box() {
    auto anchor = ui::task_window_button_anchor(*main_window);
    return {{anchor.x - 1, anchor.y - 1}, {2, 2}};
  }
  ui::TaskWindowAnimation animation() { return *shared->borrow()->task_window_animation; }

  ui::Instant steady_ = std::chrono::steady_clock::now();
};

TEST_F(TasksWindowOnX, SlidesOutOfTheButtonAndBackOnTheServer) {
  ui::WindowGeometry target{{200 + (1000 - 680) / 2, 150 + (700 - 380) / 2}, {680, 380}};
  ui::Instant shown_at = steady_;
  {
    auto state = shared->borrow();
    ui::show_transfer_task_window(*main_window, *state);
  }
  // The anchor lies on the main window's tasks button, inside its content area.
  auto anchor = ui::task_window_button_anchor(*main_window);
  EXPECT_GT(anchor.x, 200);
  EXPECT_LT(anchor.x, 1200);
  EXPECT_GT(anchor.y, 150);
  EXPECT_LT(anchor.y, 850);
  EXPECT_EQ(settle(tasks_id(), expected(box(), true)), text(expected(box(), true)));
  EXPECT_EQ(tasks_window->window()->transientParent(), main_window->window());

  for (auto at : {100ms, 200ms}) {
    frame_at(at, shown_at);
    auto frame = ui::task_window_frame(animation(), at);
    EXPECT_EQ(settle(tasks_id(), expected(frame.geometry, true)),
              text(expected(frame.geometry, true)))
        << at.count() << " ms";
  }
  frame_at(250ms, shown_at);
  EXPECT_EQ(settle(tasks_id(), expected(target, true)), text(expected(target, true)));
  EXPECT_EQ(tasks_window->window()->minimumSize(), QSize(640, 360));

  // The window system's close button shrinks the window into the button.
  ASSERT_TRUE(desktop_lab::request_close(XDisplay::display, tasks_id()));
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!shared->borrow()->task_window_animation && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(shared->borrow()->task_window_animation);
  EXPECT_TRUE(animation().hiding);
  EXPECT_EQ(tasks_window->window()->minimumSize(), QSize(1, 1));
  ui::Instant hidden_at = animation().started_at;
  frame_at(200ms, hidden_at);
  auto late = ui::task_window_frame(animation(), 200ms);
  EXPECT_EQ(settle(tasks_id(), expected(late.geometry, true)), text(expected(late.geometry, true)));
  frame_at(250ms, hidden_at);
  EXPECT_EQ(settle(tasks_id(), expected(box(), false)), text(expected(box(), false)));
  EXPECT_FALSE(main_window->get_task_window_visible());
  EXPECT_EQ(tasks_window->window()->minimumSize(), QSize(640, 360));
}

ui::TransferRow card(const char* id, const char* status, const char* icon, float fraction,
                     const char* progress, const char* detail) {
  ui::TransferRow row;
  row.id = id;
  row.direction = "send";
  row.status = status;
  row.state_icon = icon;
  row.fraction_done = fraction;
  row.progress_total = fraction;
  row.progress_text = progress;
  row.detail = detail;
  row.partner_name = "书房的电脑";
  row.method = "P2P";
  row.summary = "文件 3 个 · 共 24.0 MB";
  row.speed = "传输速度 2.4 MB/s";
  row.remaining_time = "剩余约 6 秒";
  row.show_progress = true;
  row.counts_items = false;
  row.item_count = 3;
  row.total_count = "3";
  row.completed_count = "1";
  row.remaining_count = "2";
  row.started_at = "14:02";
  return row;
}

TEST_F(TasksWindowOnX, PicturesInBothAppearances) {
  auto transfers = std::make_shared<ui::TransferModel>();
  transfers->append(card("send:1", "传输中", "transferring", 0.42f,
                         "已传 10.1 MB / 24.0 MB · 总进度 42%", "传输中"));
  transfers->append(
      card("send:2", "失败", "failed", 0.3f, "发送失败", "连接已断开，查看历史和日志"));
  tasks_window->set_transfers(transfers);
  tasks_window->set_active_task_count(1);
  ui::Instant shown_at = steady_;
  {
    auto state = shared->borrow();
    ui::show_transfer_task_window(*main_window, *state);
  }
  frame_at(250ms, shown_at);
  std::filesystem::path folder = std::filesystem::path(KAVRI_TEST_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  for (bool dark : {false, true}) {
    tasks_window->set_dark_mode(dark);
    auto deadline = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QImage picture = tasks_window->window()->grabWindow();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(680, 380));
    auto file = folder / (std::string("tasks_window_") + (dark ? "dark" : "light") + ".png");
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    // The margin around the panel stays transparent, the panel itself is opaque.
    EXPECT_EQ(qAlpha(picture.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(340, 190)), 255);
  }
}

}  // namespace
