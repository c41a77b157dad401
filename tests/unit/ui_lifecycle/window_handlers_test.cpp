// The callbacks of the transfer-tasks window and the incoming-request window, raised as the
// markup raises them, over children that record what they read.
#include <QCoreApplication>
#include <QQuickWindow>

#include "fixture.h"
#include "support/desktop_fixture.h"
#include "ui/callbacks/window_handlers.h"
#include "ui/state/state_cell.h"
#include "ui/transfers/window_control.h"

namespace lifecycle_test {
namespace {

// Both small windows are made for each test. Fill the state first, then call bind(), then raise
// callbacks and read the results through the shared cell.
class Handlers : public LifecycleTest, public test_support::DesktopWindows {
 protected:
  void SetUp() override {
    LifecycleTest::SetUp();
    // A fatal assertion inside a helper returns only from that helper; this wrapper makes SetUp
    // stop too.
    ASSERT_NO_FATAL_FAILURE(
        make_windows(test_support::kTasksWindow | test_support::kRequestWindow, state));
  }
  void TearDown() override {
    // Brings the state back from the cell so that the base teardown works on what the handlers
    // left, including the child processes. A test that never called bind() still has it in place.
    if (shared) state = std::move(*shared->borrow());
    LifecycleTest::TearDown();
  }
  // Hands the state to the cell the handlers share, as the application does.
  void bind() {
    shared = std::make_shared<ui::StateCell>(std::move(state));
    ui::bind_transfer_task_window_callbacks(*window, *tasks_window, shared);
    ui::bind_incoming_request_window_callbacks(*window, *request_window, shared);
  }
  // The decision keeps its default, which is kUndecided.
  ui::PendingRequest request(std::string key) {
    ui::PendingRequest r;
    r.session_key = std::move(key);
    r.peer = "Phone";
    return r;
  }

  ui::SharedState shared;
};

TEST_F(Handlers, CancelFromTheTasksWindowTellsTheSendChild) {
  auto record = data_dir_ / "send.in";
  state.processes["send:a"] = recording_child(record);
  state.sessions["send:a"].group = "send:a";
  add_task(true, "send:a", "传输中");
  bind();
  tasks_window->invoke_cancel_transfer(QStringLiteral("send:a"));
  // The child writes its record in its own time, so the test waits for the 7 bytes of "CANCEL\n".
  // The row then reads Cancelling, not cancelled, as the child has only been told.
  EXPECT_EQ(wait_for_content(record, 7), "CANCEL\n");
  auto borrowed = shared->borrow();
  EXPECT_EQ(borrowed->send_tasks[0].status, ui::TaskStatus::Cancelling);
}

TEST_F(Handlers, TogglesKeepOneExpandedCardPerDirection) {
  bind();
  // "b" replaces "a" among the sends, while the receive card "r" goes into a set of its own and
  // closes neither.
  tasks_window->invoke_toggle_send_task(QStringLiteral("a"));
  tasks_window->invoke_toggle_send_task(QStringLiteral("b"));
  tasks_window->invoke_toggle_receive_task(QStringLiteral("r"));
  auto borrowed = shared->borrow();
  EXPECT_EQ(borrowed->expanded_send_groups, (std::unordered_set<std::string>{"b"}));
  EXPECT_EQ(borrowed->expanded_receive_groups, (std::unordered_set<std::string>{"r"}));
}

TEST_F(Handlers, ApprovingAnswersExactlyTheShownRequestAndShowsTheNextUndecided) {
  auto record = data_dir_ / "service.in";
  state.processes["lan-recv"] = recording_child(record);
  // Both requests belong to the one "lan-recv" process. The shown one is second in the list, so a
  // handler that simply answered the first would send 3 instead of 12.
  state.pending_requests = {request("lan-recv:3"), request("lan-recv:12")};
  bind();
  request_window->set_request_id(QStringLiteral("lan-recv:12"));
  ASSERT_TRUE(request_window->show());
  request_window->invoke_approve_request(QStringLiteral("lan-recv:12"));
  // Hidden by the answer, the window comes back at once with the request still waiting.
  EXPECT_TRUE(request_window->window()->isVisible());
  EXPECT_EQ(request_window->get_request_id(), QStringLiteral("lan-recv:3"));
  // The answer carries only the number after the key's colon: "lan-recv:12" becomes "ACCEPT", a
  // tab, "12" and a newline, 10 bytes.
  EXPECT_EQ(wait_for_content(record, 10), "ACCEPT\t12\n");
  auto borrowed = shared->borrow();
  // An answered request stays in the list with its decision set, which is how the search for the
  // next one passes over it.
  EXPECT_EQ(borrowed->pending_requests[0].decision, ui::PendingRequest::kUndecided);
  EXPECT_EQ(borrowed->pending_requests[1].decision, ui::PendingRequest::kAccepted);
  EXPECT_EQ(window->get_last_status(), QStringLiteral("正在接受请求…")) << "published at once";
}

TEST_F(Handlers, ClosingTheRequestWindowDeclinesAndHides) {
  auto record = data_dir_ / "service.in";
  state.processes["lan-recv"] = recording_child(record);
  state.pending_requests = {request("lan-recv:7")};
  bind();
  request_window->set_request_id(QStringLiteral("lan-recv:7"));
  ASSERT_TRUE(request_window->show());
  // Closing counts as a refusal of the request whose id the window holds. No other request waits,
  // so the window stays hidden.
  request_window->window()->close();
  EXPECT_FALSE(request_window->window()->isVisible());
  EXPECT_EQ(wait_for_content(record, 10), "DECLINE\t7\n");
  EXPECT_EQ(shared->borrow()->pending_requests[0].decision, ui::PendingRequest::kDeclined);
}

TEST_F(Handlers, ClosingAnEmptyRequestWindowOnlyHides) {
  auto record = data_dir_ / "service.in";
  state.processes["lan-recv"] = recording_child(record);
  state.pending_requests = {request("lan-recv:7")};
  bind();
  // No request id was set, so closing has nothing to decline, and the waiting request must remain
  // undecided.
  ASSERT_TRUE(request_window->show());
  request_window->window()->close();
  EXPECT_FALSE(request_window->window()->isVisible());
  EXPECT_EQ(shared->borrow()->pending_requests[0].decision, ui::PendingRequest::kUndecided);
}

}  // namespace
}  // namespace lifecycle_test
