// The desktop's windows made as the application makes them, a state in the cell their callbacks
// share, and the state of a desktop whose transfers run as children of the built engine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/state/app_state.h"
#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"

namespace test_support {

// Which windows a test makes, or'ed together.
enum DesktopWindow : unsigned {
  kMainWindow = 1,
  kTasksWindow = 2,
  kRequestWindow = 4,
  kQuitWindow = 8,
};

// The windows a test made; those it did not make stay empty.
struct DesktopWindows {
  // Makes the windows named and points the state at those it keeps hold of. A window the toolkit
  // cannot make fails the test fatally: call it under ASSERT_NO_FATAL_FAILURE.
  void make_windows(unsigned which, ui::AppState& state);

  std::shared_ptr<ui::AppWindow> main_window;
  std::shared_ptr<ui::TransferTasksWindow> tasks_window;
  std::shared_ptr<ui::IncomingRequestWindow> request_window;
  std::shared_ptr<ui::QuitConfirmationWindow> quit_window;
};

// A state whose transfers run as children of the built engine, their logs kept: its data in
// `data_dir`, what it receives in `recv_out`, both rendezvous services at `rendezvous`, direct
// connections only with few and short tries, a device named "Test desk", and its texts in their
// Chinese source form. A finished transfer notifies nobody.
ui::AppState engine_child_state(const std::string& data_dir, const std::string& recv_out,
                                const std::string& rendezvous);

// The windows over one state in the cell their handlers share, as the application holds them.
class DesktopFixture : public ::testing::Test, public DesktopWindows {
 protected:
  // Makes the windows named, hands the state to the cell and binds the callbacks of the
  // transfer-tasks and incoming-request windows made (a fatal failure when a window is not made).
  void start_desktop(unsigned which, ui::AppState initial);

  // Stops every child still running, then lets go of the state and the windows, while the
  // folders of the test's own fixture still exist.
  void TearDown() override;

  // The state between handler calls; never held across a raised window callback.
  ui::AppState& state() { return *shared->borrow(); }

  ui::SharedState shared;
};

}  // namespace test_support
