// A child that exited while its output stays open (a descendant holds the pipe, or no reader ran)
// still ends its session a short while later; the bounded task lists drop finished tasks before
// the unfinished ones that hold a running transfer's state.
#include <gtest/gtest.h>

#include "fixture.h"
#include "ui/dispatch/poll_events.h"

namespace periodic_test {
namespace {

using Bookkeeping = DispatcherTest;

TEST_F(Bookkeeping, AnExitedChildWhoseOutputStaysOpenEndsItsSessionTwoSecondsLater) {
  state.processes["send:1"] = ended_child(3);
  auto& session = state.sessions["send:1"];
  session.group = "send:1";
  session.partner = "Desk B";

  ui::run_periodic_work(*window, state);
  EXPECT_TRUE(state.processes.contains("send:1")) << "its last lines may still come";
  advance(2s - 1ms);
  ui::run_periodic_work(*window, state);
  EXPECT_TRUE(state.processes.contains("send:1"));
  advance(1ms);
  ui::run_periodic_work(*window, state);
  EXPECT_FALSE(state.processes.contains("send:1"));
  EXPECT_FALSE(state.sessions.contains("send:1"));
  EXPECT_TRUE(state.exit_seen_at.empty());
  EXPECT_TRUE(logged("--- send:1 子进程已退出（3）---"));
}

TEST_F(Bookkeeping, TheBoundDropsTheOldestFinishedTasksBeforeUnfinishedOnes) {
  // A folder's task stays open while its 300 files finish one after the other.
  ui::TransferTask folder;
  folder.id = 1;
  folder.group = "lan-recv:7:a";
  folder.status = ui::TaskStatus::Transferring;
  folder.kind = ui::ContentKind::Folder;
  state.receive_tasks.push_back(folder);
  for (uint64_t i = 0; i < 300; ++i) {
    ui::TransferTask file;
    file.id = 2 + i;
    file.group = folder.group;
    file.status = i + 1 < 300 ? ui::TaskStatus::Complete : ui::TaskStatus::Transferring;
    file.kind = ui::ContentKind::File;
    state.receive_tasks.push_back(file);
  }
  ui::run_periodic_work(*window, state);
  ASSERT_EQ(state.receive_tasks.size(), 200u);
  EXPECT_EQ(state.receive_tasks.front().id, 1u) << "the unfinished folder stays";
  EXPECT_EQ(state.receive_tasks[1].id, 2u + 101) << "the oldest finished files left";
  EXPECT_EQ(state.receive_tasks.back().id, 301u);
}

}  // namespace
}  // namespace periodic_test
