// Answers to incoming requests: the line each child reads, a second answer, a gone service, the
// give-up of an unconfirmed decision, and the accepted request's task.
#include "ui/transfers/decisions.h"
#include "fixture.h"
#include "ui/dispatch/poll_events.h"

namespace lifecycle_test {
namespace {

using Decisions = LifecycleTest;

// Builds a request as it stands before the user answers: decision and time are left at their
// defaults.
ui::PendingRequest request(std::string key, std::string peer = "Phone") {
  ui::PendingRequest r;
  r.session_key = std::move(key);
  r.peer = std::move(peer);
  return r;
}

// The key decides both the child and the line. "lan-recv:42" goes to the shared child "lan-recv",
// so the line must carry the 42 to say which request is meant. "recv:p" has a child of its own
// under the full key, and its line needs no id.
TEST_F(Decisions, LineAndChildByKey) {
  struct Case {
    const char* key;
    const char* child;
    bool accept;
    const char* line;
    const char* status;
  };
  for (const auto& c : {Case{"lan-recv:42", "lan-recv", true, "ACCEPT\t42\n", "正在接受请求…"},
                        Case{"lan-recv:42", "lan-recv", false, "DECLINE\t42\n", "正在拒绝请求…"},
                        Case{"recv:p", "recv:p", true, "ACCEPT\n", "正在接受请求…"},
                        Case{"recv:p", "recv:p", false, "DECLINE\n", "正在拒绝请求…"}}) {
    // A file for each child and answer, such as "lan-recv.a", so no row reads what another one
    // wrote.
    auto record = data_dir_ / (std::string(c.child) + (c.accept ? ".a" : ".d"));
    state.processes[c.child] = recording_child(record);
    state.pending_requests = {request(c.key)};

    ui::respond_to_request(state, c.key, c.accept);
    // Moves the clock so that a second answer overwriting the decision time would show: the time
    // must still be 1 s back.
    advance(1s);
    // A second click does nothing: the request is decided.
    ui::respond_to_request(state, c.key, c.accept);
    ui::respond_to_request(state, c.key, !c.accept);

    // Closing the input ends the child. Only then is the file final, and a surplus line from the
    // later clicks would be seen; waiting for the content alone stops at the expected length.
    state.processes[c.child].stdin.reset();
    ASSERT_TRUE(ends_soon(state.processes[c.child].child));
    EXPECT_EQ(wait_for_content(record, std::strlen(c.line)), c.line);
    const auto& decided = state.pending_requests.at(0);
    EXPECT_EQ(decided.decision,
              c.accept ? ui::PendingRequest::kAccepted : ui::PendingRequest::kDeclined);
    EXPECT_EQ(decided.decided_at, steady_ - 1s);
    EXPECT_EQ(state.status_text, c.status);
    state.processes.erase(c.child);
  }
}

// No child is stored under "lan-recv", so the answer cannot be delivered. The request must stay
// open instead of counting as decided.
TEST_F(Decisions, GoneServiceLeavesTheRequestUndecided) {
  state.pending_requests = {request("lan-recv:5")};
  ui::respond_to_request(state, "lan-recv:5", true);
  EXPECT_EQ(state.notice, "接收服务已退出，无法回应请求。");
  EXPECT_EQ(state.pending_requests[0].decision, ui::PendingRequest::kUndecided);
  EXPECT_FALSE(state.pending_requests[0].decided_at);
}

TEST_F(Decisions, FailedWriteLeavesTheRequestUndecided) {
  // A child that exited: its input pipe has no reader any more.
  state.processes["recv:x"] = recording_child(data_dir_ / "x.in");
  state.processes["recv:x"].child.kill();
  // Waits until the killed child is really gone. Before that its end of the pipe could still be
  // open and the write could succeed.
  state.processes["recv:x"].child.wait();
  state.pending_requests = {request("recv:x")};
  ui::respond_to_request(state, "recv:x", true);
  EXPECT_EQ(state.notice, "无法回应接收请求：Broken pipe");
  EXPECT_EQ(state.pending_requests[0].decision, ui::PendingRequest::kUndecided);
}

TEST_F(Decisions, UnconfirmedDecisionIsGivenUpAfterTwentySeconds) {
  auto record = data_dir_ / "service.in";
  state.processes["lan-recv"] = recording_child(record);
  state.sessions["lan-recv:9"].group = "lan-recv:9:g";
  add_task(false, "lan-recv:9:g", "已接受，等待文件");
  state.pending_requests = {request("lan-recv:9")};
  ui::respond_to_request(state, "lan-recv:9", true);

  // One millisecond short of the limit nothing may change yet; the next step lands on exactly 20
  // s, which already counts as expired.
  advance(20s - 1ms);
  ui::run_periodic_work(*window, state);
  EXPECT_EQ(state.pending_requests.size(), 1u);
  EXPECT_EQ(state.notice, "");

  advance(1ms);
  ui::run_periodic_work(*window, state);
  EXPECT_TRUE(state.pending_requests.empty());
  EXPECT_EQ(state.notice, "接收服务未确认操作，这次接收已取消，请重试。");
  // The session is still known, so giving up starts a cancellation of its task rather than just
  // dropping the request.
  EXPECT_EQ(state.receive_tasks[0].status, ui::TaskStatus::Cancelling);
  EXPECT_EQ(wait_for_content(record, 17), "ACCEPT\t9\nCANCEL\t9\n");
  // No exit code means the child still runs. The shared service must outlive one unanswered
  // request, so it is told to cancel that request and is not stopped.
  EXPECT_FALSE(state.processes["lan-recv"].child.try_exit_code());
}

// With no session to cancel, giving up has to stop the request's own child. The test leaves the
// input open, so the child's end comes from the expiry.
TEST_F(Decisions, UnconfirmedDecisionWithoutSessionStopsItsChild) {
  state.processes["recv:z"] = recording_child(data_dir_ / "z.in");
  state.pending_requests = {request("recv:z")};
  ui::respond_to_request(state, "recv:z", false);
  advance(20s);
  ui::expire_unconfirmed_receiver_decisions(state);
  EXPECT_TRUE(state.pending_requests.empty());
  EXPECT_TRUE(ends_soon(state.processes["recv:z"].child));
}

// A session that already has a waiting task must get that same task updated on acceptance, not a
// second row. The route comes from the session, and the name from the request.
TEST_F(Decisions, ActivationReusesThePlaceholder) {
  state.sessions["lan-recv:4"].group = "lan-recv:4:g";
  state.sessions["lan-recv:4"].method = ui::TransferRoute::Relay;
  auto& placeholder = add_task(false, "lan-recv:4:g", "等待连接");
  uint64_t id = placeholder.id;
  state.sessions["lan-recv:4"].task_id = id;
  state.pending_requests = {request("lan-recv:4", "Phone")};
  // Compared afterwards: an unchanged counter proves that no new id was used up.
  uint64_t next = state.zori_task_id;

  ui::activate_accepted_request(state, "lan-recv:4", nullptr);

  ASSERT_EQ(state.receive_tasks.size(), 1u);
  EXPECT_EQ(state.receive_tasks[0].title, "来自：Phone");
  EXPECT_EQ(state.receive_tasks[0].status, ui::TaskStatus::AcceptedAwaitingFiles);
  EXPECT_EQ(state.receive_tasks[0].method, ui::TransferRoute::Relay);
  EXPECT_EQ(state.zori_task_id, next);
  EXPECT_TRUE(state.sessions["lan-recv:4"].accepted);
  EXPECT_EQ(state.sessions["lan-recv:4"].partner, "Phone");
  EXPECT_TRUE(state.pending_requests.empty());
  EXPECT_EQ(state.status_text, "已接受来自 Phone 的请求，等待接收文件");
}

// With no session to draw on, the new task takes the request's key as its group and the direct
// route. It uses exactly one id, and the old notice is cleared.
TEST_F(Decisions, ActivationWithoutSessionStillMakesTheTask) {
  state.pending_requests = {request("lan-recv:8", "Tablet")};
  state.notice = "old";
  uint64_t id = state.zori_task_id;
  ui::activate_accepted_request(state, "lan-recv:8", nullptr);
  ASSERT_EQ(state.receive_tasks.size(), 1u);
  const auto& task = state.receive_tasks[0];
  EXPECT_EQ(task.group, "lan-recv:8");
  EXPECT_EQ(task.method, ui::TransferRoute::Direct);
  EXPECT_EQ(task.id, id);
  EXPECT_EQ(task.started_at_ms, wall_ms_);
  EXPECT_EQ(state.zori_task_id, id + 1);
  EXPECT_EQ(state.notice, "");
}

}  // namespace
}  // namespace lifecycle_test
