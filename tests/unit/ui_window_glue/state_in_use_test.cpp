// Window events that the toolkit delivers while a handler still holds the state: each is left
// undone (and logged), the process goes on and the state is free again afterwards.
#include <gtest/gtest.h>

#include <QQuickWindow>

#include <memory>
#include <string>

#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/callbacks/close_request.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/shutdown/shutdown.h"
#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"

namespace {

using Response = ui::WindowObject::CloseResponse;

size_t skipped(const std::string& handler) {
  size_t n = 0;
  for (const auto& line : test_support::read_lines(ui::UI_LIFECYCLE_LOG.get()))
    if (line.ends_with("handler skipped while the application state is in use; handler=" + handler))
      ++n;
  return n;
}

TEST(StateInUse, HandlersRaisedFromInsideAnotherDoNothingAndTheProcessGoesOn) {
  auto main = ui::AppWindow::create();
  ASSERT_TRUE(main) << main.error().chain();
  auto quit = ui::QuitConfirmationWindow::create();
  ASSERT_TRUE(quit) << quit.error().chain();
  test_support::TempDir data;
  ui::AppState built;
  built.data_dir = data.path();
  built.events = ui::make_event_queue();
  built.quit_window = (*quit)->as_weak();
  built.hidden_before_quit_prompt = true;
  auto shared = std::make_shared<ui::StateCell>(std::move(built));
  ui::bind_quit_confirmation_callbacks(**main, **quit, shared);
  (*main)->set_close_action("exit");

  {
    auto held = shared->borrow();
    EXPECT_EQ(ui::handle_main_window_close((*main)->as_weak(), shared), Response::KeepShown);
    (*quit)->invoke_keep_using();
    (*quit)->invoke_confirm_quit();
    EXPECT_FALSE(held->shutting_down);
    EXPECT_TRUE(held->hidden_before_quit_prompt);
  }
  EXPECT_EQ(skipped("main window close"), 1u);
  EXPECT_EQ(skipped("keep using"), 1u);
  EXPECT_EQ(skipped("confirm quit"), 1u);

  // With the state free the same requests act.
  EXPECT_FALSE(shared->borrowed());
  (*quit)->invoke_keep_using();
  EXPECT_FALSE(shared->borrow()->hidden_before_quit_prompt);
  EXPECT_EQ(ui::handle_main_window_close((*main)->as_weak(), shared), Response::Hide);
  EXPECT_TRUE(shared->borrow()->shutting_down);
}

}  // namespace
