// The in-app log, the drag-and-drop log and the toast of a state built in a real data folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "state_test_support.h"
#include "support/files_and_tickets.h"

namespace {

using state_test::TempDir;

TEST(StateLog, KeepsTheNewest2000Lines) {
  TempDir dir;
  auto state = state_test::start_state(dir.path());
  state.transfer_logs_enabled->store(true);
  for (int i = 1; i <= 2000; ++i) state.append_log("line " + std::to_string(i));
  ASSERT_EQ(state.log_lines.size(), 2000u);
  EXPECT_EQ(state.log_lines.front(), "line 1");
  state.append_log("line 2001");
  ASSERT_EQ(state.log_lines.size(), 2000u);
  EXPECT_EQ(state.log_lines.front(), "line 2");
  EXPECT_EQ(state.log_lines.back(), "line 2001");
}

TEST(StateLog, DragDropMessagesFollowTheTransferLogSwitch) {
  TempDir dir;
  auto state = state_test::start_state(dir.path());
  const auto file = dir.path() / "logs" / "kavri-zori-ui-dragdrop.log";

  ASSERT_FALSE(state.transfer_logs_enabled->load());
  state.append_drag_drop_log("drop batch; files=2");
  state.append_log("plain line");
  EXPECT_TRUE(state.log_lines.empty());
  EXPECT_FALSE(std::filesystem::exists(file));

  state.transfer_logs_enabled->store(true);
  state.append_drag_drop_log("drop batch; files=3");
  ASSERT_EQ(state.log_lines.size(), 1u);
  EXPECT_TRUE(state.log_lines.front().ends_with(" [drag-drop] drop batch; files=3"));
  EXPECT_EQ(test_support::read_file(file), state.log_lines.front() + "\n");
}

TEST(StateToast, SecondToastReplacesTheFirstAndRestartsTheDeadline) {
  TempDir dir;
  auto now = state_test::clock_at_start();
  auto state = state_test::start_state(dir.path(), ui::make_event_queue(), now);
  ui::show_toast(state, "已复制");
  EXPECT_EQ(state.toast, "已复制");
  EXPECT_EQ(state.toast_until, *now + std::chrono::seconds(4));
  *now += std::chrono::milliseconds(2500);
  ui::show_toast(state, "已保存");
  EXPECT_EQ(state.toast, "已保存");
  EXPECT_EQ(state.toast_until, *now + std::chrono::seconds(4));
}

}  // namespace
