// Receiving with a code, the receive service's toggle, request decisions, cancels and card
// expansion, raised from the main window's markup.
#include "handlers_fixture.h"
#include "ui/state/transfer_tracking.h"

namespace handlers_test {
namespace {

class ReceiveHandlers : public Handlers {};

// The one callback works as a toggle: with no lan-recv child it starts the service, with one it
// stops it. The test goes through start, stop and start again.
TEST_F(ReceiveHandlers, StopReceiveStopsARunningServiceAndTheNextCallStartsItAgain) {
  raise("stop_receive");
  ASSERT_TRUE(state().processes.contains("lan-recv")) << state().notice << state().status_text;
  EXPECT_EQ(state().status_text, "正在获取身份码并启动接收服务，请稍候。");

  raise("stop_receive");
  EXPECT_EQ(state().status_text, "局域网接收服务已停止");
  // The dispatcher reaps the killed child, as the tick does.
  ASSERT_TRUE(wait_until([&] {
    poll();
    return !state().processes.contains("lan-recv");
  }));
  EXPECT_EQ(window->get_last_status(), QStringLiteral("局域网接收服务已停止"));

  raise("stop_receive");
  EXPECT_TRUE(state().processes.contains("lan-recv"));
}

TEST_F(ReceiveHandlers, StopReceiveWithoutTheWindowStartsNothing) {
  // Kept from before the call, because the status text must come out the same along with the
  // process list.
  auto status = state().status_text;
  // Off the UI thread the window handle yields nothing, as for a window already gone.
  on_other_thread([&] { window->invoke_stop_receive(); });
  EXPECT_FALSE(state().processes.contains("lan-recv"));
  EXPECT_EQ(state().status_text, status);
}

TEST_F(ReceiveHandlers, StartReceiveThatStartsNothingStillSavesTheSettingsPage) {
  // Differs from the "auto" that SetUp puts into the window, so "direct" on disk can only come
  // from the settings page.
  window->set_connection_mode(QStringLiteral("direct"));
  // This code starts no receive: a notice appears, nothing is pending and no animation begins. The
  // settings must be saved all the same.
  raise("start_receive", QStringLiteral("12"));
  EXPECT_FALSE(state().notice.empty());
  EXPECT_EQ(saved_settings()["connectionMode"], "direct");
  EXPECT_FALSE(state().task_window_animation.has_value());
  EXPECT_TRUE(state().pending_code_receives.empty());
  // Republished at once.
  EXPECT_EQ(window->get_error_message(), QString::fromStdString(state().notice.source_text()));
}

TEST_F(ReceiveHandlers, ToggleTaskTwiceRestoresTheCardAndLeavesTheOtherSide) {
  struct Case {
    const char* callback;
    bool send_side;
  };
  for (const Case& c : {Case{"toggle_send_task", true}, Case{"toggle_receive_task", false}}) {
    // The side under test starts empty and the other holds one entry. For the send callback the
    // send set goes from empty to group-1 and back to empty, while recv:other has to stay where it
    // is.
    state().expanded_send_groups = c.send_side ? std::unordered_set<std::string>{}
                                               : std::unordered_set<std::string>{"send:other"};
    state().expanded_receive_groups = c.send_side ? std::unordered_set<std::string>{"recv:other"}
                                                  : std::unordered_set<std::string>{};
    // A reference, so it shows what the callbacks do to the set, while the other side is copied
    // below to keep its contents from before them.
    auto& touched = c.send_side ? state().expanded_send_groups : state().expanded_receive_groups;
    auto untouched = c.send_side ? state().expanded_receive_groups : state().expanded_send_groups;
    raise(c.callback, QStringLiteral("group-1"));
    EXPECT_TRUE(touched.contains("group-1")) << c.callback;
    raise(c.callback, QStringLiteral("group-1"));
    EXPECT_TRUE(touched.empty()) << c.callback;
    EXPECT_EQ(c.send_side ? state().expanded_receive_groups : state().expanded_send_groups,
              untouched)
        << c.callback;
  }
}

// The session key joins the child's key and the request's id: for lan-recv:r1 the answer goes to
// the child lan-recv, and its line names only r1.
TEST_F(ReceiveHandlers, DecisionsReachTheReceiveService) {
  struct Case {
    const char* callback;
    const char* line;
    uint8_t decision;
    const char* status;
  };
  const Case cases[] = {
      {"approve_request", "ACCEPT\tr1", ui::PendingRequest::kAccepted, "正在接受请求…"},
      {"decline_request", "DECLINE\tr1", ui::PendingRequest::kDeclined, "正在拒绝请求…"},
  };
  for (const Case& c : cases) {
    // A new recorder for each row, so the line count below covers the answers of this row alone.
    fs::path input = input_recorder("lan-recv");
    ui::PendingRequest request;
    request.session_key = "lan-recv:r1";
    request.peer = "Desk";
    state().pending_requests = {request};
    raise(c.callback, QStringLiteral("lan-recv:r1"));
    EXPECT_TRUE(received_line(input, c.line)) << c.callback;
    EXPECT_EQ(state().pending_requests.front().decision, c.decision) << c.callback;
    EXPECT_EQ(state().status_text, c.status) << c.callback;
    // A second answer to the decided request writes nothing more.
    raise(c.callback, QStringLiteral("lan-recv:r1"));
    EXPECT_EQ(lines_of(input).size(), 1u) << c.callback;
    // The recorder is ended and reaped before the list is cleared, so the next row can track a new
    // child under the same key.
    state().processes.at("lan-recv").child.kill();
    state().processes.at("lan-recv").child.wait();
    state().processes.clear();
  }
}

// The child is asked through its input and not killed by the test's request: the task moves to
// Cancelling, and the group is remembered in cancel_requested.
TEST_F(ReceiveHandlers, CancelTransferAsksTheChildOfTheGroup) {
  // Tracked under the same key as the group of the session and the task, which is how the handler
  // finds the child to write to.
  fs::path input = input_recorder("send:g1");
  ui::TransferSession session;
  session.group = "send:g1";
  state().sessions["send:g1"] = session;
  ui::TransferTask task;
  task.group = "send:g1";
  task.title = "a.txt";
  task.status = ui::TaskStatus::Transferring;
  state().send_tasks.push_back(task);
  raise("cancel_transfer", QStringLiteral("send:g1"));
  EXPECT_TRUE(received_line(input, "CANCEL"));
  EXPECT_TRUE(state().cancel_requested.contains("send:g1"));
  EXPECT_EQ(state().send_tasks.front().status, ui::TaskStatus::Cancelling);
}

TEST_F(ReceiveHandlers, CancelPendingReceiveEndsTheWaitingCodeReceive) {
  // The file is not needed here; the child only has to exist, so that its end can be observed.
  input_recorder("recv:c1");
  ui::TransferSession session;
  session.group = "recv:c1";
  state().sessions["recv:c1"] = session;
  state().pending_code_receives["recv:c1"] = "等待发送方";
  raise("cancel_pending_receive", QStringLiteral("recv:c1"));
  EXPECT_TRUE(state().pending_code_receives.empty());
  EXPECT_TRUE(state().cancelled_code_receives.contains("recv:c1"));
  EXPECT_EQ(state().status_text, "已取消配对码接收");
  // cat keeps running while its input stays open and idle, so an exit code shows that the cancel
  // ended it.
  EXPECT_TRUE(wait_until(
      [&] { return state().processes.at("recv:c1").child.try_exit_code().has_value(); }));
  // An id that names no waiting receive changes nothing.
  auto before = state().status_text = "就绪";
  raise("cancel_pending_receive", QStringLiteral("recv:none"));
  EXPECT_EQ(state().status_text, before);
}

// Called from another thread, both handlers still change the state and write to the child, because
// they need the window only for the refresh afterwards.
TEST_F(ReceiveHandlers, HandlersThatNeedNoWindowActWithoutIt) {
  fs::path input = input_recorder("lan-recv");
  ui::PendingRequest request;
  request.session_key = "lan-recv:r2";
  state().pending_requests = {request};
  // A marker that a refresh would overwrite with the state's own status, so finding it unchanged
  // shows that none took place.
  window->set_last_status(QStringLiteral("unchanged"));
  // The helper joins its thread before returning, so the checks below do not race with the
  // handlers over the state.
  on_other_thread([&] {
    window->invoke_toggle_send_task(QStringLiteral("late"));
    window->invoke_approve_request(QStringLiteral("lan-recv:r2"));
  });
  EXPECT_TRUE(state().expanded_send_groups.contains("late"));
  EXPECT_TRUE(received_line(input, "ACCEPT\tr2"));
  // Their refresh did nothing without the window.
  EXPECT_EQ(window->get_last_status(), QStringLiteral("unchanged"));
}

}  // namespace
}  // namespace handlers_test
