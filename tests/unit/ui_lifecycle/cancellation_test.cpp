// Cancelling over real children: the command each kind of child reads, the deadline, the
// fallback that kills a child that does not end, and groups with nothing running any more.
#include <signal.h>

#include <atomic>

#include "fixture.h"
#include "ui/dispatch/poll_events.h"
#include "ui/transfers/cancellation.h"

namespace lifecycle_test {
namespace {

using Cancellation = LifecycleTest;

// The first cancel sets the deadline at 10 s. The second, at 3 s, must neither move it to 13 s nor
// write or log again; otherwise repeated clicks could put off the fallback for ever.
TEST_F(Cancellation, SendChildIsToldOnceAndKeepsItsFirstDeadline) {
  auto record = data_dir_ / "send.in";
  state.processes["send:a"] = recording_child(record);
  state.sessions["send:a"].group = "send:a";
  add_task(true, "send:a", "传输中");
  // A finished item in a group being cancelled keeps its result.
  add_task(true, "send:a", "完成");

  ui::cancel_transfer_task(state, "send:a");
  advance(3s);
  ui::cancel_transfer_task(state, "send:a");

  // 7 is the length of the command with its line end; the 9 further down is that of the form with
  // a request id.
  EXPECT_EQ(wait_for_content(record, 7), "CANCEL\n");
  EXPECT_EQ(state.cancel_deadlines["send:a"], start_ + 10s);
  EXPECT_EQ(state.send_tasks[0].status, ui::TaskStatus::Cancelling);
  EXPECT_EQ(state.send_tasks[1].status, ui::TaskStatus::Complete);
  EXPECT_EQ(state.status_text, "正在取消传输…");
  EXPECT_EQ(state.sessions["send:a"].activity_text, "正在取消传输…");
  EXPECT_EQ(std::count(state.log_lines.begin(), state.log_lines.end(), "请求取消传输任务：send:a"),
            1);
  // Closing its input lets the child end: the whole input was the one line.
  state.processes["send:a"].stdin.reset();
  ASSERT_TRUE(ends_soon(state.processes["send:a"].child));
  EXPECT_EQ(wait_for_content(record, 0), "CANCEL\n");
}

// One child serves many requests, so the command names the request by the 7 in its key. The cancel
// is noted for that request only. A deadline on the service itself would let the fallback kill it
// along with every other request.
TEST_F(Cancellation, ReceiveServiceRequestIsCancelledByIdAndTheServiceRuns) {
  auto record = data_dir_ / "service.in";
  state.processes["lan-recv"] = recording_child(record);
  // Remembered so that the check below can tell the same child from one that was replaced.
  pid_t service = state.processes["lan-recv"].child.pid();
  state.sessions["lan-recv"].group = "lan-recv";
  state.sessions["lan-recv:7"].group = "lan-recv:7:x";
  add_task(false, "lan-recv:7:x", "传输中");

  ui::cancel_transfer_task(state, "lan-recv:7:x");

  EXPECT_EQ(wait_for_content(record, 9), "CANCEL\t7\n");
  EXPECT_TRUE(state.cancel_requested.contains("lan-recv:7"));
  EXPECT_FALSE(state.cancel_requested.contains("lan-recv"));
  EXPECT_FALSE(state.cancel_deadlines.contains("lan-recv"));
  EXPECT_EQ(state.receive_tasks[0].status, ui::TaskStatus::Cancelling);
  EXPECT_EQ(state.processes["lan-recv"].child.pid(), service);
  // No exit code means the child is still running.
  EXPECT_FALSE(state.processes["lan-recv"].child.try_exit_code());
  EXPECT_FALSE(state.receive_restart_after_stop);
}

// There is a session for the request but no service child to tell. The task must not claim to be
// cancelling when nobody was asked.
TEST_F(Cancellation, RequestCancelWithoutTheServiceChangesNothing) {
  state.sessions["lan-recv:3"].group = "lan-recv:3:x";
  add_task(false, "lan-recv:3:x", "传输中");
  ui::cancel_transfer_task(state, "lan-recv:3:x");
  EXPECT_EQ(state.receive_tasks[0].status, ui::TaskStatus::Transferring);
  EXPECT_TRUE(state.cancel_requested.empty());
}

// Here the group is the service's own key, so the command carries no id and the child gets the 5 s
// deadline. The flag records that the service is to be started again once it has ended.
TEST_F(Cancellation, TheReceiveServiceItselfIsCancelledAndMarkedForRestart) {
  auto record = data_dir_ / "service.in";
  state.processes["lan-recv"] = recording_child(record);
  state.sessions["lan-recv"].group = "lan-recv";
  add_task(false, "lan-recv", "传输中");
  ui::cancel_transfer_task(state, "lan-recv");
  EXPECT_EQ(wait_for_content(record, 7), "CANCEL\n");
  EXPECT_TRUE(state.receive_restart_after_stop);
  EXPECT_EQ(state.cancel_deadlines["lan-recv"], start_ + 5s);
  EXPECT_EQ(state.status_text, "正在取消接收并重启局域网接收服务…");
}

// With its input closed the child cannot be sent the command. The deadline is set all the same, 5
// s for a receive.
TEST_F(Cancellation, ChildWithClosedInputIsStopped) {
  state.processes["recv:c"] = recording_child(data_dir_ / "unused");
  state.processes["recv:c"].stdin.reset();
  state.sessions["recv:c"].group = "recv:c";
  ui::cancel_transfer_task(state, "recv:c");
  EXPECT_TRUE(ends_soon(state.processes["recv:c"].child));
  EXPECT_EQ(state.cancel_deadlines["recv:c"], start_ + 5s);
}

// A child that reads nothing any more is killed when its deadline passes and its tasks leave the
// list in the same tick.
TEST_F(Cancellation, StoppedChildIsKilledByTheFallbackAndLeavesAtOnce) {
  state.processes["send:stuck"] = recording_child(data_dir_ / "stuck.in");
  pid_t pid = state.processes["send:stuck"].child.pid();
  // A stopped process neither reads its input nor notices that it was closed, and a polite signal
  // stays pending. Only a kill ends it, which forces the test through the fallback.
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  state.sessions["send:stuck"].group = "send:stuck";
  add_task(true, "send:stuck", "传输中");

  ui::cancel_transfer_task(state, "send:stuck");
  // One millisecond short of the 10 s for a send: the tick must leave the child and its task in
  // place.
  advance(10s - 1ms);
  ui::run_periodic_work(*window, state);
  EXPECT_TRUE(state.processes.contains("send:stuck"));
  EXPECT_EQ(state.send_tasks.size(), 1u);

  advance(1ms);
  ui::run_periodic_work(*window, state);
  EXPECT_FALSE(state.processes.contains("send:stuck"));
  EXPECT_TRUE(state.send_tasks.empty());
  // The due time and the forced-stop mark are used up within this same tick; neither may be left
  // behind for a later child under the same key.
  EXPECT_TRUE(state.archive_due.empty());
  EXPECT_TRUE(state.force_stopped.empty());
  // Signal 0 only asks whether the process exists. A dead child that nobody waited for would still
  // answer, so -1 shows more than that it was killed.
  EXPECT_EQ(::kill(pid, 0), -1) << "the child was reaped";
  EXPECT_EQ(state.status_text, "发送已取消：");
}

// With no child there is no exit to wait for, so the call itself closes the session, writes the
// history entry and makes the group due at once.
TEST_F(Cancellation, SessionWithoutChildEndsCancelledAtOnce) {
  state.sessions["recv:left"].group = "recv:left";
  state.sessions["recv:left"].accepted = true;
  state.sessions["recv:left"].top_level_names = {"a.txt"};
  add_task(false, "recv:left", "传输中");
  ui::cancel_transfer_task(state, "recv:left");
  EXPECT_EQ(state.receive_tasks[0].status, ui::TaskStatus::Cancelled);
  EXPECT_FALSE(state.sessions.contains("recv:left"));
  EXPECT_EQ(state.archive_due["recv:left"], steady_);
  ASSERT_EQ(state.history.size(), 1u);
  EXPECT_TRUE(state.history[0].cancelled);
  EXPECT_EQ(state.history[0].status, "已取消，未完成任何项目");
}

// Neither a session nor a child is left, but one task still waits, and that makes the cancel
// count. The direction and the cancelling side of the entry have to come from the tasks, which are
// in the send list.
TEST_F(Cancellation, FinishedGroupWithoutSessionIsRecordedCancelled) {
  add_task(true, "send:old", "完成");
  add_task(true, "send:old", "等待连接");
  ui::cancel_transfer_task(state, "send:old");
  EXPECT_EQ(state.send_tasks[1].status, ui::TaskStatus::Cancelled);
  ASSERT_EQ(state.history.size(), 1u);
  EXPECT_EQ(state.history[0].direction, ui::TransferDirection::Sent);
  EXPECT_TRUE(state.history[0].cancelled);
  EXPECT_FALSE(state.history[0].success);
  EXPECT_EQ(state.history[0].cancelling_side, "sender");
  EXPECT_EQ(state.archive_due["send:old"], steady_);
}

// The request ended, and was recorded, just before its card's cancel came.
TEST_F(Cancellation, GroupWhoseTasksAllEndedStaysAsItEnded) {
  // Unlike the group in the test above, no task here is open. A cancel that went ahead would turn
  // completed items into cancelled ones and add a second, contradicting record.
  add_task(false, "lan-recv:7:x", "完成");
  add_task(false, "lan-recv:7:x", "完成");
  ui::cancel_transfer_task(state, "lan-recv:7:x");
  EXPECT_EQ(state.receive_tasks[0].status, ui::TaskStatus::Complete);
  EXPECT_EQ(state.receive_tasks[1].status, ui::TaskStatus::Complete);
  EXPECT_TRUE(state.history.empty());
  EXPECT_FALSE(state.archive_due.contains("lan-recv:7:x"));
}

// An upload has no child to write to; the shared flag is the request. The upload has not ended
// yet, so the task is only cancelling, with no history entry and no due time.
TEST_F(Cancellation, StagingUploadIsAskedThroughItsFlag) {
  state.staging_task_id = "staging:1";
  state.staging_cancel = std::make_shared<std::atomic<bool>>(false);
  add_task(true, "staging:1", "正在打包并加密暂存内容");
  ui::cancel_transfer_task(state, "staging:1");
  EXPECT_TRUE(state.staging_cancel->load());
  EXPECT_EQ(state.send_tasks[0].status, ui::TaskStatus::Cancelling);
  EXPECT_TRUE(state.history.empty());
  EXPECT_TRUE(state.archive_due.empty());
}

// The delay follows from the kind in the key: 10 s for send and host, 5 s for a single receive and
// the receive service. A key of another kind gets no deadline, so the fallback never touches it.
TEST_F(Cancellation, FallbackDelayByKind) {
  struct Case {
    const char* key;
    std::optional<std::chrono::seconds> delay;
  };
  for (const auto& c : {Case{"send:1", 10s}, Case{"host:1", 10s}, Case{"recv:1", 5s},
                        Case{"lan-recv", 5s}, Case{"other:1", std::nullopt}}) {
    ui::schedule_cancelled_transfer_fallback(state, c.key);
    if (c.delay)
      EXPECT_EQ(state.cancel_deadlines.at(c.key), steady_ + *c.delay) << c.key;
    else
      EXPECT_FALSE(state.cancel_deadlines.contains(c.key)) << c.key;
  }
}

// Nothing was offered yet, so there is nothing to record. The task and the request go at once,
// while the session stays and carries the reason as its last error.
TEST_F(Cancellation, PendingPairingCodeReceiveLeavesWithoutHistory) {
  state.processes["recv:p"] = recording_child(data_dir_ / "p.in");
  state.sessions["recv:p"].group = "recv:p";
  // This entry is what marks the receive as pending; the next test leaves it out.
  state.pending_code_receives["recv:p"] = "正在验证配对码…";
  add_task(false, "recv:p", "等待连接");
  ui::PendingRequest request;
  request.session_key = "recv:p";
  state.pending_requests.push_back(request);

  ui::cancel_pending_receive(state, "recv:p");
  EXPECT_TRUE(state.receive_tasks.empty());
  EXPECT_TRUE(state.pending_requests.empty());
  EXPECT_TRUE(state.cancelled_code_receives.contains("recv:p"));
  EXPECT_EQ(state.sessions["recv:p"].last_error, "已取消配对码接收");
  EXPECT_EQ(state.status_text, "已取消配对码接收");
  EXPECT_TRUE(ends_soon(state.processes["recv:p"].child));
  EXPECT_TRUE(state.history.empty());
}

// There is a child and a session but no pending entry, so the call does nothing: the child runs on
// and no cancel is noted.
TEST_F(Cancellation, ReceiveThatWasOfferedARequestIsNotAPendingOne) {
  state.processes["recv:q"] = recording_child(data_dir_ / "q.in");
  state.sessions["recv:q"].group = "recv:q";
  ui::cancel_pending_receive(state, "recv:q");
  EXPECT_FALSE(state.cancelled_code_receives.contains("recv:q"));
  EXPECT_FALSE(state.processes["recv:q"].child.try_exit_code());
}

}  // namespace
}  // namespace lifecycle_test
