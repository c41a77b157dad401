// When finished groups leave the lists (the clock stood exactly on the boundaries), the send
// discard, and the rates the running tasks show.
#include "ui/tasks/archive_speeds.h"
#include "fixture.h"
#include "ui/tasks/task_groups.h"

namespace lifecycle_test {
namespace {

using Archive = LifecycleTest;

// The group is finished at 0 s and due at 5 s. The checks stand one nanosecond before the boundary
// and then exactly on it, so "due" has to include the moment itself.
TEST_F(Archive, GroupLeavesExactlyFiveSecondsLater) {
  add_task(true, "g", "完成");
  // This group is never scheduled, so it must outlive the pruning.
  add_task(false, "other", "传输中");
  state.expanded_send_groups.insert("g");
  ui::schedule_task_archive(state, "g");
  advance(2s);
  // Asked again at 2 s, a fresh delay would give 7 s; the earlier time has to win.
  ui::schedule_task_archive(state, "g");
  EXPECT_EQ(state.archive_due["g"], start_ + 5s) << "a group is never postponed";

  advance(3s - 1ns);
  ui::prune_archived_tasks(state);
  EXPECT_EQ(state.send_tasks.size(), 1u);
  advance(1ns);
  ui::prune_archived_tasks(state);
  EXPECT_TRUE(state.send_tasks.empty());
  EXPECT_EQ(state.receive_tasks.size(), 1u);
  // The expanded mark and the due time go with the tasks. If they stayed, a later group of the
  // same name would start out expanded or already due.
  EXPECT_FALSE(state.expanded_send_groups.contains("g"));
  EXPECT_TRUE(state.archive_due.empty());
}

// The due time may move earlier but not later. It stands at 5 s; the cancelled task added at 1 s
// makes the group due at 1 s, and the completed task leaves with it.
TEST_F(Archive, CancelledTaskBringsTheTimeForward) {
  add_task(true, "g", "完成");
  ui::schedule_task_archive(state, "g");
  advance(1s);
  add_task(true, "g", "已取消");
  ui::schedule_task_archive(state, "g");
  EXPECT_EQ(state.archive_due["g"], steady_);
  ui::prune_archived_tasks(state);
  EXPECT_TRUE(state.send_tasks.empty());
}

// A group is scheduled when at least one task failed or was refused and none is still going.
// Completed with cancelled has no failure, a task being cancelled has not ended, and an empty
// group has nothing to judge.
TEST_F(Archive, FailureRuleNeedsEveryTaskEnded) {
  struct Case {
    std::vector<const char*> statuses;
    bool scheduled;
  };
  int n = 0;
  for (const auto& c : {Case{{"失败", "传输中"}, false}, Case{{"失败", "完成"}, true},
                        Case{{"完成", "已取消"}, false}, Case{{"接收方拒绝", "失败"}, true},
                        Case{{}, false}, Case{{"正在取消…"}, false}}) {
    // Each row gets a group of its own, g0 to g5, so the tasks of one cannot decide another.
    std::string group = "g" + std::to_string(n++);
    for (const char* status : c.statuses) add_task(false, group, status);
    ui::schedule_failed_task_archive_if_terminal(state, group);
    EXPECT_EQ(state.archive_due.contains(group), c.scheduled) << group;
  }
}

// The clock does not move, so nothing is due yet: the discard goes by the statuses alone. One
// failed task keeps the whole mixed group, and received tasks are left alone even when complete.
TEST_F(Archive, NewSendDiscardsOnlyAllCompletedSends) {
  add_task(true, "done", "完成");
  add_task(true, "done", "完成");
  add_task(true, "mixed", "完成");
  add_task(true, "mixed", "失败");
  add_task(false, "received", "完成");
  for (const char* group : {"done", "mixed", "received"}) ui::schedule_task_archive(state, group);
  state.expanded_send_groups.insert("done");
  ui::discard_archived_successful_send_tasks(state);
  ASSERT_EQ(state.send_tasks.size(), 2u);
  EXPECT_EQ(state.send_tasks[0].group, "mixed");
  EXPECT_FALSE(state.archive_due.contains("done"));
  EXPECT_TRUE(state.archive_due.contains("mixed"));
  EXPECT_TRUE(state.archive_due.contains("received"));
  EXPECT_TRUE(state.expanded_send_groups.empty());
}

// The batch figure covers all items, so the 100 bytes of the closed ones are taken off and the
// rest is held between 0 and the item's size. 150 gives 50, 80 gives 0 instead of wrapping around,
// and 500 is cut to 100. A size of 0 sets no upper limit, so 500 gives 400.
TEST_F(Archive, BatchProgressOfTheCurrentItem) {
  struct Case {
    uint64_t batch;
    uint64_t current_total;
    uint64_t done;
  };
  for (const auto& c :
       {Case{150, 100, 50}, Case{80, 100, 0}, Case{500, 100, 100}, Case{500, 0, 400}}) {
    state.send_tasks.clear();
    add_task(true, "send:b", "完成", 60);
    // Belongs to another group; its 1000 bytes must not enter the sum.
    add_task(true, "other", "完成", 1000);
    add_task(true, "send:b", "完成", 40);
    // Added last, because the check below finds the current item at the end of the list.
    auto& current = add_task(true, "send:b", "传输中", c.current_total);
    current.throughput = throughput::ThroughputWindow::started_at(steady_);
    state.sessions["send:b"].group = "send:b";
    state.sessions["send:b"].progress_task_id = current.id;
    // The two items of the group closed before the current one.
    state.sessions["send:b"].completed_item_bytes = 60 + 40;
    ui::update_sender_batch_progress_speed(state, "send:b", c.batch);
    EXPECT_EQ(state.send_tasks.back().done_bytes, c.done) << c.batch << "/" << c.current_total;
  }
}

// The first call finds no session, the second a session whose task id matches nothing. Both must
// leave the task at 0 bytes.
TEST_F(Archive, BatchProgressNeedsSessionAndTask) {
  auto& task = add_task(true, "send:n", "传输中", 10);
  ui::update_sender_batch_progress_speed(state, "send:n", 5);
  state.sessions["send:n"].group = "send:n";
  state.sessions["send:n"].progress_task_id = task.id + 100;
  ui::update_sender_batch_progress_speed(state, "send:n", 5);
  EXPECT_EQ(state.send_tasks[0].done_bytes, 0u);
}

// The first three statuses are running ones; the fourth task waits and serves as the
// counterexample.
TEST_F(Archive, RatesOfRunningTasksOnly) {
  for (const char* status : {"传输中", "中继发送中", "中继接收中", "等待连接"}) {
    auto& task = add_task(true, "s", status);
    task.throughput = throughput::ThroughputWindow::started_at(steady_);
    task.speed = 7;
  }
  for (int second = 1; second <= 3; ++second) {
    advance(1s);
    // The waiting task is sampled too, so it could show a rate. That its speed stays 7 is down to
    // its status, not to a lack of samples.
    for (auto& task : state.send_tasks) task.throughput.sample_at(uint64_t(second) * 1000, steady_);
  }
  advance(500ms);
  ui::refresh_transfer_speeds(state);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(state.send_tasks[i].throughput.has_rate());
    EXPECT_EQ(state.send_tasks[i].speed, state.send_tasks[i].throughput.rate());
    EXPECT_GT(state.send_tasks[i].speed, 0);
  }
  EXPECT_EQ(state.send_tasks[3].speed, 7) << "a waiting task keeps its last rate";

  // The reset works by group and not by status: the waiting task loses its speed as well.
  ui::reset_transfer_task_speeds(state, "s");
  for (const auto& task : state.send_tasks) {
    EXPECT_EQ(task.speed, 0);
    EXPECT_FALSE(task.throughput.has_rate());
  }
}

}  // namespace
}  // namespace lifecycle_test
