// The receive side of the pass: the incoming-request window, the pending-request rows, the
// received text and the receive service flags.
#include <QCoreApplication>
#include <QQuickWindow>

#include <algorithm>

#include "publish_fixture.h"
#include "ui/callbacks/window_handlers.h"
#include "ui/children/spawn.h"
#include "ui/publishing/publish_steps.h"
#include "ui/state/state_cell.h"
#include "ui/transfers/window_control.h"

namespace publish_test {
namespace {

// The complete log line for a successful show. It is compared as a whole, so a change in the
// logged wording makes the counts below drop to zero.
std::string shown_line(const std::string& key) {
  return "incoming request dialog show attempted; framework_show=ok; "
         "native_window_available=true; framework_visible=true; request_id=" +
         key;
}

// Places the main window at a known spot and counts shows by the lifecycle log, which also reveals
// a repeated show of a window that is already visible.
class RequestWindow : public Publish {
 protected:
  void SetUp() override {
    Publish::SetUp();
    window->window()->setGeometry(100, 80, 1000, 700);
  }

  // Reading does not use the lines up: repeated calls within a test count from its start, so the
  // expected numbers only grow.
  size_t shows(const std::string& key) {
    auto lines = new_lifecycle_lines();
    return size_t(std::count(lines.begin(), lines.end(), shown_line(key)));
  }
  bool visible() const { return request_window->window()->isVisible(); }
  // Uses the geometry given in SetUp. A request window of 400 by 300 would belong at x = 100 + 600
  // / 2 = 400 and y = 80 + 400 / 2 = 280.
  QPoint centred() const {
    QQuickWindow* own = request_window->window();
    return {100 + (1000 - own->width()) / 2, 80 + (700 - own->height()) / 2};
  }
};

TEST_F(RequestWindow, TheFirstUndecidedRequestPopsUpCentredAndTheNextAfterTheDecision) {
  state.pending_requests = {request("lan-recv:1", "书房"), request("lan-recv:2", "客厅")};
  pass();
  EXPECT_TRUE(visible());
  EXPECT_EQ(request_window->get_request_id(), "lan-recv:1");
  EXPECT_EQ(request_window->get_peer_name(), "书房");
  EXPECT_EQ(request_window->window()->position(), centred());
  EXPECT_EQ(shows("lan-recv:1"), 1u);
  // A visible window with the same request is left alone.
  pass();
  // Longer than the two seconds after which a hidden window returns, so it is the window's being
  // visible that prevents another show.
  now += 5s;
  pass();
  EXPECT_EQ(shows("lan-recv:1"), 1u);

  // The window is moved away and the first request accepted: the second pops up at once, centred.
  request_window->window()->setPosition(0, 0);
  state.pending_requests[0].decision = ui::PendingRequest::kAccepted;
  // Well inside the two seconds: the wait holds for the same request, not for a new one.
  now += 100ms;
  pass();
  EXPECT_TRUE(visible());
  EXPECT_EQ(request_window->get_request_id(), "lan-recv:2");
  EXPECT_EQ(request_window->get_peer_name(), "客厅");
  EXPECT_EQ(request_window->window()->position(), centred());
  EXPECT_EQ(shows("lan-recv:2"), 1u);
  // Two lines in the whole test: one show for each request and nothing else logged.
  EXPECT_EQ(new_lifecycle_lines().size(), 2u);
}

TEST_F(RequestWindow, AHiddenWindowOfAnUndecidedRequestComesBackAtMostEveryTwoSeconds) {
  state.pending_requests = {request("lan-recv:1", "书房")};
  pass();
  ASSERT_EQ(shows("lan-recv:1"), 1u);
  struct Step {
    // Added to the clock at each step, so the times add up: 0 + 1999 + 1 reaches 2000 ms after the
    // first show, and 500 + 1500 reaches 2000 ms after the second.
    std::chrono::milliseconds later;
    bool hide_first;
    bool visible_after;
    size_t shows_after;
  } steps[] = {
      {0ms, true, false, 1},      // hidden at once: not yet again
      {1999ms, false, false, 1},  // still within the two seconds
      {1ms, false, true, 2},      // two seconds after the last show
      {500ms, true, false, 2},    // hidden again: the count starts at the show
      {1500ms, false, true, 3},
  };
  for (const auto& step : steps) {
    // Hiding comes before the clock moves and the pass runs, so the pass finds the window hidden
    // at the new time.
    if (step.hide_first) request_window->window()->hide();
    now += step.later;
    pass();
    EXPECT_EQ(visible(), step.visible_after) << step.later.count();
    EXPECT_EQ(shows("lan-recv:1"), step.shows_after) << step.later.count();
  }
}

TEST_F(RequestWindow, ANewRequestPopsUpAtOnceEvenRightAfterAnother) {
  state.pending_requests = {request("lan-recv:1", "书房")};
  pass();
  // The decision, the new request and the hidden window all reach the same pass, only 10 ms after
  // the previous show.
  state.pending_requests.front().decision = ui::PendingRequest::kDeclined;
  state.pending_requests.push_back(request("lan-recv:2", "客厅"));
  request_window->window()->hide();
  now += 10ms;
  pass();
  EXPECT_TRUE(visible());
  EXPECT_EQ(request_window->get_request_id(), "lan-recv:2");
  EXPECT_EQ(shows("lan-recv:2"), 1u);
}

TEST_F(RequestWindow, WithoutAnUndecidedRequestTheWindowIsEmptyAndHidden) {
  state.pending_requests = {request("lan-recv:1", "书房")};
  pass();
  ASSERT_TRUE(visible());
  state.pending_requests.front().decision = ui::PendingRequest::kDeclined;
  pass();
  EXPECT_FALSE(visible());
  // The fields are emptied as well as the window hidden, so no earlier request is left in it.
  EXPECT_EQ(request_window->get_request_id(), "");
  EXPECT_EQ(request_window->get_peer_name(), "");
  EXPECT_EQ(request_window->get_summary(), "");
  // The declined request is still a row, telling that it is being declined.
  ASSERT_EQ(state.models.incoming_requests->count(), 1);
  auto row = state.models.incoming_requests->row(0);
  EXPECT_EQ(row.status_text, "正在拒绝请求…");
  // pending_action marks a decision that is still being carried out; approvable stays true for the
  // declined row.
  EXPECT_TRUE(row.pending_action);
  EXPECT_TRUE(row.approvable);
}

TEST_F(RequestWindow, ADeadWindowIsSkippedAndTheRowsStillFollow) {
  state.pending_requests = {request("lan-recv:1", "书房")};
  // The pass is given only the main window and has to notice by itself that this one is gone. No
  // show may be attempted, hence the empty log below.
  request_window.reset();
  pass();
  EXPECT_EQ(state.models.incoming_requests->count(), 1);
  EXPECT_TRUE(new_lifecycle_lines().empty());
}

TEST(RequestSummary, NamesTheRequestsCountsInTheirOrder) {
  // Needs no window, as the summary is made from the request alone. Each part has its own count,
  // and 2048 bytes read as 2.0 KB.
  ui::PendingRequest r;
  r.text_bytes = 12;
  r.pasted_images = 2;
  r.folders = {{"photos", {}}, {"music", {}}};
  r.total_files = 4;
  r.total_bytes = 2048;
  EXPECT_EQ(ui::request_summary("zh-CN", r),
            "文本 12 字节  ·  图片 2 张  ·  文件夹 2 个  ·  文件 4 个  ·  共 2.0 KB  ·  "
            "单次传输上限 20.0 GB");
}

TEST_F(Publish, RequestRowsListCodeReceivesByKeyThenRequestsNotAccepted) {
  // Entered with b before a, while the rows are expected with a first.
  state.pending_code_receives = {{"recv:b", "正在等待发送方…"}, {"recv:a", "正在连接…"}};
  // A session with a code names it in the peer column; an empty code gives the general label
  // instead.
  state.sessions["recv:a"].code = "ABC123";
  state.sessions["recv:b"].code = "";
  // The accepted request gets no row, so two code receives and two of the three requests make
  // four.
  state.pending_requests = {request("lan-recv:1", "书房"),
                            request("lan-recv:2", "卧室", ui::PendingRequest::kAccepted),
                            request("recv:c", "客厅", ui::PendingRequest::kDeclined)};
  pass();
  struct Row {
    const char *id, *peer, *status, *action;
    bool approvable, pending;
    bool has_summary;
  } expected[] = {
      {"recv:a", "使用配对码 ABC123", "正在连接…", "取消", false, false, false},
      {"recv:b", "配对码接收", "正在等待发送方…", "取消", false, false, false},
      {"lan-recv:1", "书房", "等待你确认", "拒绝", true, false, true},
      {"recv:c", "客厅", "正在拒绝请求…", "取消", true, true, true},
  };
  auto& model = *state.models.incoming_requests;
  ASSERT_EQ(model.count(), int(std::size(expected)));
  for (int k = 0; k < model.count(); ++k) {
    const auto& row = model.row(k);
    const auto& want = expected[k];
    EXPECT_EQ(row.id, want.id) << k;
    EXPECT_EQ(row.peer_name, want.peer) << k;
    EXPECT_EQ(row.status_text, want.status) << k;
    EXPECT_EQ(row.action_label, want.action) << k;
    EXPECT_EQ(row.approvable, want.approvable) << k;
    EXPECT_EQ(row.pending_action, want.pending) << k;
    EXPECT_FALSE(row.accepting) << k;
    // The table tells only whether there is a summary: code receives have none. The text itself is
    // compared for the first request below.
    EXPECT_EQ(!row.summary.isEmpty(), want.has_summary) << k;
  }
  EXPECT_EQ(model.row(2).summary.toStdString(),
            ui::request_summary("zh-CN", state.pending_requests[0]));
  // The tasks window shows the same model object.
  EXPECT_EQ(state.models.incoming_requests->count(), 4);
}

TEST_F(Publish, TheReceivedTextIsCutToSixThousandCharacters) {
  struct Case {
    std::string text;
    // Counted in QString's UTF-16 units. A text of exactly 6000 is still shown whole.
    qsizetype shown;
  } cases[] = {
      {"", 0},
      {"short", 5},
      {std::string(6000, 'a'), 6000},
  };
  std::string long_text;
  // This character takes three bytes in UTF-8 but one unit in a QString, so a cut by bytes would
  // show 2000 characters instead of 6000.
  for (int k = 0; k < 10000; ++k) long_text += "字";
  for (const auto& c : cases) {
    state.last_received_text = c.text;
    pass();
    EXPECT_EQ(window->get_recv_text().size(), c.shown);
  }
  state.last_received_text = long_text;
  pass();
  // 6000 characters of three bytes each are 18000 of the 30000 bytes, so the cut falls between
  // characters.
  EXPECT_EQ(window->get_recv_text().toStdString(), long_text.substr(0, 6000 * 3));
}

TEST_F(Publish, ReceiveServiceFlags) {
  // Remote readiness follows this flag alone; the running flag stays false because the state has
  // no receive process yet.
  state.remote_online = true;
  pass();
  EXPECT_FALSE(window->get_recv_service_running());
  EXPECT_TRUE(window->get_remote_receive_ready());

  ui::SpawnRequest exiting;
  // A program that ends at once: after wait() it is over, yet its entry remains in
  // state.processes.
  exiting.program = "/bin/true";
  exiting.pipe_output = false;
  auto child = ui::spawn_child(exiting);
  ASSERT_TRUE(child) << child.error().report();
  state.processes["lan-recv"].child = ui::ChildProcess(child->pid);
  state.processes["lan-recv"].child.wait();
  state.remote_online = false;
  pass();
  // The running flag follows the entry in the state, not whether the process is still alive.
  EXPECT_TRUE(window->get_recv_service_running());
  EXPECT_FALSE(window->get_remote_receive_ready());
}

}  // namespace
}  // namespace publish_test

namespace publish_test {
namespace {

TEST_F(RequestWindow, ClosingDeclinesTheShownRequestAndTheNextStaysUp) {
  ui::SpawnRequest reader;
  reader.program = "/bin/sh";
  // Stands in for the receive service: it reads its input and drops it, so the pipe stays open for
  // writing. With exec, cat takes over the shell's process id, and the kill at the end reaches it
  // directly.
  reader.args = {"-c", "exec cat > /dev/null"};
  reader.pipe_stdin = true;
  reader.pipe_output = false;
  auto child = ui::spawn_child(reader);
  ASSERT_TRUE(child) << child.error().report();
  state.processes["lan-recv"].child = ui::ChildProcess(child->pid);
  // The write end moves into the state, which keeps the pipe open from here on.
  state.processes["lan-recv"].stdin = std::move(child->stdin_fd);
  state.pending_requests = {request("lan-recv:1", "书房"), request("lan-recv:2", "客厅")};
  // The fixture's state is moved into the shared cell that the callbacks work on. From here the
  // test must use shared, and ui::refresh in place of pass().
  auto shared = std::make_shared<ui::StateCell>(std::move(state));
  ui::bind_incoming_request_window_callbacks(*window, *request_window, shared);
  ui::refresh(window->as_weak(), shared);
  ASSERT_EQ(request_window->get_request_id(), "lan-recv:1");

  // Closing runs the bound callback, which declines the shown request and publishes again. The
  // window is therefore up with the next request as soon as the call returns.
  request_window->window()->close();
  EXPECT_TRUE(visible());
  EXPECT_EQ(request_window->get_request_id(), "lan-recv:2");
  // Borrowed only after the close, because the callback works on the same cell.
  auto s = shared->borrow();
  EXPECT_EQ(s->pending_requests[0].decision, ui::PendingRequest::kDeclined);
  EXPECT_EQ(s->pending_requests[1].decision, ui::PendingRequest::kUndecided);
  // Ends the helper and collects it, so that no child process outlives the test.
  if (s->processes["lan-recv"].child.kill()) s->processes["lan-recv"].child.wait();
}

}  // namespace
}  // namespace publish_test
