/*
 * Builds the desktop windows a test asks for, with the state and callbacks behind them, and takes
 * them down again. start_desktop creates the windows first, which puts weak handles into the
 * initial state, then moves that state into a shared cell and binds the callbacks to it.
 * engine_child_state prepares a state whose transfers run the engine binary as a child process.
 * TearDown ends such processes before it releases state and windows.
 */
#include "support/desktop_fixture.h"

#include <utility>

#include "ui/callbacks/window_handlers.h"
#include "ui/events/event_queue.h"
#include "ui/transfers/window_control.h"

namespace test_support {
namespace {

// A failed ASSERT_TRUE returns from this function alone, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop as well.
template <class Window>
void make_window(std::shared_ptr<Window>& window) {
  auto made = Window::create();
  ASSERT_TRUE(made) << made.error().report();
  window = *made;
}

}  // namespace

void DesktopWindows::make_windows(unsigned which, ui::AppState& state) {
  if (which & kMainWindow) {
    ASSERT_NO_FATAL_FAILURE(make_window(main_window));
  }
  if (which & kTasksWindow) {
    ASSERT_NO_FATAL_FAILURE(make_window(tasks_window));
    state.task_window = tasks_window->as_weak();
  }
  if (which & kRequestWindow) {
    ASSERT_NO_FATAL_FAILURE(make_window(request_window));
    state.incoming_request_window = request_window->as_weak();
  }
  if (which & kQuitWindow) {
    ASSERT_NO_FATAL_FAILURE(make_window(quit_window));
    state.quit_window = quit_window->as_weak();
  }
}

ui::AppState engine_child_state(const std::string& data_dir, const std::string& recv_out,
                                const std::string& rendezvous) {
  ui::AppState state;
  state.data_dir = data_dir;
  state.events = ui::make_event_queue();
  state.engine_executable = KAVRI_BINARY;
  state.transfer_logs_enabled->store(true);
  state.notify_transfer = [](const ui::TransferNotificationFacts&) {};
  state.settings = {{"connectionMode", "direct"},
                    {"tries", "4"},
                    {"probeSecs", "8"},
                    {"observeSecs", "0"},
                    {"deviceName", "Test desk"},
                    {"language", "zh-CN"},
                    {"recvOut", recv_out},
                    {"sendRendezvous", rendezvous},
                    {"recvRendezvous", rendezvous}};
  return state;
}

void DesktopFixture::start_desktop(unsigned which, ui::AppState initial) {
  ASSERT_NO_FATAL_FAILURE(make_windows(which, initial));
  shared = std::make_shared<ui::StateCell>(std::move(initial));
  // Both bindings dereference main_window, so `which` must include kMainWindow whenever it names
  // the tasks or request window.
  if (tasks_window) ui::bind_transfer_task_window_callbacks(*main_window, *tasks_window, shared);
  if (request_window)
    ui::bind_incoming_request_window_callbacks(*main_window, *request_window, shared);
}

void DesktopFixture::TearDown() {
  if (shared) {
    // The borrow ends with this block, before the cell is released below. Only a child whose kill
    // succeeded is waited for.
    auto s = shared->borrow();
    for (auto& [key, process] : s->processes)
      if (process.child.kill()) process.child.wait();
  }
  shared.reset();
  quit_window.reset();
  request_window.reset();
  tasks_window.reset();
  main_window.reset();
}

}  // namespace test_support
