// The transfer-tasks window's slide as a function of the clock, its four states, and the handlers
// of both small windows.
#include <QCoreApplication>
#include <QQuickWindow>

#include "fixture.h"
#include "ui/callbacks/window_handlers.h"
#include "ui/state/state_cell.h"
#include "ui/transfers/window_control.h"

namespace lifecycle_test {
namespace {

using ui::TaskWindowAnimation;
using ui::WindowGeometry;

// A grow from a 2×2 box around the point (100, 50) to a 680×380 window at (300, 200).
TaskWindowAnimation grow() {
  TaskWindowAnimation a;
  a.from_position = {99, 49};
  a.from_size = {2, 2};
  a.to_position = {300, 200};
  a.to_size = {680, 380};
  return a;
}

TEST(TaskWindowFrame, SmoothstepFromTheBoxToTheTarget) {
  // The eased share is e(t) = t²(3 − 2t) with t = elapsed / 250 ms. At 62.5 ms, t is 0.25 and e is
  // 0.15625, so x = 99 + 201 × 0.15625 = 130.4 → 130 and the width = 2 + 678 × 0.15625 = 107.9 →
  // 108.
  struct Case {
    std::chrono::microseconds at;
    WindowGeometry geometry;
    // Set by the elapsed time alone: at 249999 µs the geometry already rounds to the target, yet
    // the frame is not the last. Past 250 ms the result stays at the target.
    bool last;
  };
  // e(0.5) = 0.5; e(0.25) = 0.15625; e(0.75) = 0.84375.
  for (const auto& c :
       {Case{0us, {{99, 49}, {2, 2}}, false}, Case{62500us, {{130, 73}, {108, 61}}, false},
        Case{125000us, {{200, 125}, {341, 191}}, false},
        Case{187500us, {{269, 176}, {574, 321}}, false},
        Case{249999us, {{300, 200}, {680, 380}}, false},
        Case{250000us, {{300, 200}, {680, 380}}, true},
        Case{400000us, {{300, 200}, {680, 380}}, true}}) {
    auto frame = ui::task_window_frame(grow(), c.at);
    EXPECT_EQ(frame.geometry, c.geometry) << c.at.count();
    EXPECT_EQ(frame.last, c.last) << c.at.count();
  }
}

// Targets of zero and below are given on purpose: positions may be negative, but a side is never
// less than 1.
TEST(TaskWindowFrame, ShrinkEndsOnTheBoxAndSidesStayPositive) {
  TaskWindowAnimation shrink;
  shrink.from_position = {10, 10};
  shrink.from_size = {3, 3};
  shrink.to_position = {-5, -5};
  shrink.to_size = {0, -4};
  shrink.hiding = true;
  auto middle = ui::task_window_frame(shrink, 125ms);
  // Halves round away from zero: 10 + (-15) × 0.5 = 2.5 → 3.
  EXPECT_EQ(middle.geometry.position, (ui::WindowPoint{3, 3}));
  // The width is 3 − 3 × 0.5 = 1.5 → 2. The height is 3 − 7 × 0.5 = −0.5, which the lower limit
  // raises to 1.
  EXPECT_EQ(middle.geometry.size, (ui::WindowExtent{2, 1}));
  auto end = ui::task_window_frame(shrink, 250ms);
  EXPECT_EQ(end.geometry.position, (ui::WindowPoint{-5, -5}));
  EXPECT_EQ(end.geometry.size, (ui::WindowExtent{1, 1}));
}

// A frame depends on the animation and the elapsed time only, so asking twice gives the same
// geometry and a delayed tick adds no drift.
TEST(TaskWindowFrame, LateTicksOnlySkipPositions) {
  auto a = grow();
  auto early = ui::task_window_frame(a, 100ms);
  auto again = ui::task_window_frame(a, 100ms);
  EXPECT_EQ(early.geometry, again.geometry);
}

// Drives the real tasks window next to the main window, with steady_ as the clock, so no test
// waits for an animation to play.
class TasksWindow : public LifecycleTest {
 protected:
  void SetUp() override {
    LifecycleTest::SetUp();
    auto created = ui::TransferTasksWindow::create();
    ASSERT_TRUE(created) << created.error().report();
    tasks = *created;
    // The state gets only a weak handle. The fixture owns the window, which lets a test destroy it
    // in the middle of an animation.
    state.task_window = tasks->as_weak();
    // Known sizes and positions make the centred target computable: 100 + (1000 − 680) / 2 = 260
    // across, and 100 + (700 − 380) / 2 = 260 down.
    window->window()->setGeometry(100, 100, 1000, 700);
    tasks->window()->resize(680, 380);
  }
  void TearDown() override {
    tasks.reset();
    LifecycleTest::TearDown();
  }
  QQuickWindow* native() { return tasks->window(); }
  WindowGeometry geometry() {
    return {{native()->x(), native()->y()}, {native()->width(), native()->height()}};
  }
  // Sets the clock to an absolute offset from the given start and runs one step. Offsets do not
  // add up between calls, so pass the clock value read just before the show or hide.
  void frame_at(std::chrono::milliseconds since_start, ui::Instant from) {
    steady_ = from + since_start;
    ui::advance_task_window_animation(*window, state);
  }
  ui::WindowPoint anchor() { return ui::task_window_button_anchor(*window); }
  // The animating_out property is expected in both directions, growing as well as shrinking. The
  // minimum size drops to 1×1 meanwhile, since the usual 640×360 would keep the window from taking
  // the small frames.
  void expect_state(bool on_screen, bool animating, bool shown, bool visible_flag) {
    EXPECT_EQ(native()->isVisible(), on_screen);
    EXPECT_EQ(state.task_window_animation.has_value(), animating);
    EXPECT_EQ(tasks->get_animating_out(), animating);
    EXPECT_EQ(tasks->get_shown(), shown);
    EXPECT_EQ(window->get_task_window_visible(), visible_flag);
    EXPECT_EQ(native()->minimumSize(), animating ? QSize(1, 1) : QSize(640, 360));
  }

  std::shared_ptr<ui::TransferTasksWindow> tasks;
};

TEST_F(TasksWindow, GrowsOutOfTheButtonAndShrinksBackIntoIt) {
  auto box = WindowGeometry{{anchor().x - 1, anchor().y - 1}, {2, 2}};
  // First show: centred on the main window with the window's own size.
  WindowGeometry target{{100 + (1000 - 680) / 2, 100 + (700 - 380) / 2}, {680, 380}};
  // Read before the show, because frame_at moves steady_ and the start of the animation would
  // otherwise be lost.
  ui::Instant shown_at = steady_;
  ui::show_transfer_task_window(*window, state);
  expect_state(true, true, true, true);
  EXPECT_EQ(geometry(), box);
  frame_at(125ms, shown_at);
  EXPECT_NE(geometry(), box);
  EXPECT_NE(geometry(), target);
  frame_at(250ms, shown_at);
  EXPECT_EQ(geometry(), target);
  expect_state(true, false, true, true);

  ui::Instant hidden_at = steady_;
  ui::begin_task_window_hide_animation(*window, *tasks, state);
  // The shown property drops as soon as the hide begins, while the main window's visible flag
  // stays set until the last frame.
  expect_state(true, true, false, true);
  EXPECT_FALSE(tasks->get_auto_hide_running());
  frame_at(249ms, hidden_at);
  expect_state(true, true, false, true);
  frame_at(250ms, hidden_at);
  expect_state(false, false, false, false);
  // Only the position is compared, as the normal minimum of 640×360 is back by now and the 2×2
  // size no longer applies.
  EXPECT_EQ(geometry().position, box.position);
}

TEST_F(TasksWindow, ReversesBothWaysFromWhereItGot) {
  ui::Instant shown_at = steady_;
  ui::show_transfer_task_window(*window, state);
  // The remembered geometry is the grow's target from the moment the show starts, not the place
  // the window has reached.
  WindowGeometry target = *state.task_window_geometry;
  frame_at(100ms, shown_at);
  WindowGeometry midway = geometry();

  ui::Instant hidden_at = steady_;
  ui::begin_task_window_hide_animation(*window, *tasks, state);
  ASSERT_TRUE(state.task_window_animation->hiding);
  EXPECT_EQ(state.task_window_animation->from_position, midway.position);
  EXPECT_EQ(state.task_window_geometry, target) << "an interrupted grow is not remembered";
  frame_at(50ms, hidden_at);
  WindowGeometry shrinking = geometry();

  // The second show starts from the half-shrunk frame, so nothing jumps, and its time counts from
  // here. It still heads for the remembered target, not for the midway geometry.
  ui::Instant again_at = steady_;
  ui::show_transfer_task_window(*window, state);
  ASSERT_FALSE(state.task_window_animation->hiding);
  EXPECT_EQ(state.task_window_animation->from_position, shrinking.position);
  EXPECT_EQ(state.task_window_animation->from_size, shrinking.size);
  expect_state(true, true, true, true);
  frame_at(250ms, again_at);
  EXPECT_EQ(geometry(), target);
  expect_state(true, false, true, true);
}

TEST_F(TasksWindow, ShowWhileGrowingOnlyRewritesCounts) {
  ui::show_transfer_task_window(*window, state);
  auto started = state.task_window_animation->started_at;
  add_task(true, "send:1", "传输中");
  add_task(false, "recv:2", "传输中");
  // The clock moves between the two shows so that a restarted animation would reveal itself by a
  // different started_at. The count of 2 is one send and one receive.
  advance(100ms);
  ui::show_transfer_task_window(*window, state);
  EXPECT_EQ(state.task_window_animation->started_at, started);
  EXPECT_EQ(tasks->get_active_task_count(), 2);
  EXPECT_TRUE(tasks->get_auto_hide_running());
}

TEST_F(TasksWindow, RemembersWhereTheUserLeftIt) {
  ui::Instant shown_at = steady_;
  ui::show_transfer_task_window(*window, state);
  // The grow has to finish before the move, because a hide that interrupts a grow does not
  // remember the geometry.
  frame_at(250ms, shown_at);
  native()->setPosition(40, 30);
  ui::Instant hidden_at = steady_;
  ui::begin_task_window_hide_animation(*window, *tasks, state);
  frame_at(250ms, hidden_at);
  ui::Instant back_at = steady_;
  ui::show_transfer_task_window(*window, state);
  // The user's position replaces the centred one as the target of the next show.
  EXPECT_EQ(state.task_window_animation->to_position, (ui::WindowPoint{40, 30}));
  frame_at(250ms, back_at);
  EXPECT_EQ(geometry(), (WindowGeometry{{40, 30}, {680, 380}}));
}

TEST_F(TasksWindow, HideWhenHiddenAndGoneWindowChangeNothing) {
  // The window was never shown, so there is nothing to shrink and no animation may be created.
  ui::begin_task_window_hide_animation(*window, *tasks, state);
  EXPECT_FALSE(state.task_window_animation);
  ui::show_transfer_task_window(*window, state);
  tasks.reset();
  advance(16ms);
  ui::advance_task_window_animation(*window, state);
  EXPECT_FALSE(state.task_window_animation) << "the animation stops with its window";
}

// The handlers run through the window's callbacks as the markup raises them.
TEST_F(TasksWindow, CloseRequestShrinksInsteadOfClosing) {
  // The state moves into the cell here; from now on it is read through borrow(), not through the
  // fixture's member.
  auto shared = std::make_shared<ui::StateCell>(std::move(state));
  ui::bind_transfer_task_window_callbacks(*window, *tasks, shared);
  {
    // The block ends this borrow before close() is called below, because the close handler works
    // on the same cell.
    auto borrowed = shared->borrow();
    ui::show_transfer_task_window(*window, *borrowed);
    // One second is well past the 250 ms run, so a single step completes the grow and the close
    // meets a settled window.
    borrowed->clock.steady = [this] { return steady_ + 1s; };
    ui::advance_task_window_animation(*window, *borrowed);
  }
  EXPECT_TRUE(native()->isVisible());
  // The handler refuses the close and starts the shrink instead, so the window stays on screen
  // until that animation ends.
  EXPECT_FALSE(native()->close());
  EXPECT_TRUE(native()->isVisible());
  auto borrowed = shared->borrow();
  ASSERT_TRUE(borrowed->task_window_animation);
  EXPECT_TRUE(borrowed->task_window_animation->hiding);
  EXPECT_FALSE(tasks->get_shown());
}

}  // namespace
}  // namespace lifecycle_test
