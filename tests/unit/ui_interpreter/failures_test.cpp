// Cancellations, declines, failures and the advice shown for them, by the kind the engine gave
// each failure; the words of human lines and names count for nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "interpreter_fixture.h"
#include "ui/events/event_queue.h"

namespace interpreter_test {
namespace {

using Lines = std::vector<std::string>;

// Expected texts are compared word for word with status_text and notice, so a rewording in the
// interpreter needs the same edit here. They stand in the source language, which is why each round
// starts from source_language_state().
const std::string kCodeHint = "配对码无效或已过期。请让发送方重新创建配对码，再输入新码。";
const std::string kOfflineHint =
    "对方设备当前不在线。请确认设备已开机、联网并打开 RarorUvud，然后重试。";
const std::string kServiceHint = "暂时无法连接配对服务。请检查网络，稍后重试。";
const std::string kTimeoutHint =
    "连接对方设备超时。请确认双方联网，并检查防火墙或安全软件是否允许 RarorUvud 通信。";

class Failures : public Interpreter {};

using Kind = ev::FailureKind;

// The parameters put fatal before item, while the event's fields run kind, detail, item, fatal;
// the braces below put them back in that order. So failed(kind, "closed", false) gives an empty
// item and a failure that is not fatal, and a case that names an item must spell out fatal first.
ev::TransferFailed failed(Kind kind, std::string detail, bool fatal = true, std::string item = "") {
  return {kind, std::move(detail), std::move(item), fatal};
}

// The advice follows the kind the engine gave its failure, never the words of its details: paths
// can hold any word.
TEST_F(Failures, AdviceOfTheKindNotOfTheWords) {
  struct Case {
    ev::TransferFailed fact;
    std::string status;
  };
  // Two cases set the words against the kind. The unreadable path holds "firewall" and "connection
  // timed out", yet its advice is the one for files, with the path taken from the item field. The
  // last detail repeats the phrases of a lost code and an unreachable service, but its kind is
  // Unspecified, so only the general sentence is shown.
  const std::vector<Case> cases = {
      {failed(Kind::CodeNotFound, "room QQ88QQ not found or expired (rooms live 10 minutes)"),
       kCodeHint},
      {failed(Kind::PeerOffline, "identity code ABC123 is offline (last seen 5 seconds ago)"),
       kOfflineHint},
      {failed(Kind::ServiceUnreachable, "identity service unreachable (GET /identity)"),
       kServiceHint},
      {failed(Kind::ConnectTimeout, "connect: dial 10.0.0.2:1: timed out"), kTimeoutHint},
      {failed(Kind::FileUnavailable,
              "input file unavailable: /home/u/firewall/connection timed out.txt: Permission "
              "denied",
              true, "/home/u/firewall/connection timed out.txt"),
       "所选内容 /home/u/firewall/connection timed out.txt "
       "无法读取或在发送期间发生变化。可能被其他程序占用或没有读取权限；请关闭占用该内容的程序或检"
       "查权限后重试。"},
      {failed(Kind::Unspecified, "room AB not found or expired; identity service unreachable"),
       "文件传输未完成，原因见任务卡片和历史记录。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fact.detail);
    // A new state for each case, so that a status left by the case before cannot pass for this
    // one's.
    state = source_language_state();
    state.sessions["send:1"].group = "send:1";
    event("send:1", c.fact);
    EXPECT_EQ(state.status_text, c.status);
  }
}

// The key "lan-recv:1" and its group "lan-recv:1:g" differ on purpose: the cancel is noted under
// the key, while tasks are found and archiving is scheduled under the group. Mixing up the two
// would fail here.
TEST_F(Failures, ReceiveCancelledEndsTheReceiveAtOnce) {
  ui::TransferSession& own = state.sessions["lan-recv:1"];
  own.group = "lan-recv:1:g";
  // Only the id is kept, not a reference to the task, because the next line adds to the same list.
  uint64_t task_id = add_task(state.receive_tasks, "lan-recv:1:g", "传输中").id;
  add_task(state.receive_tasks, "lan-recv:1:g", "完成");
  own.progress_task_id = task_id;
  // The spaces around the event line must not stop it from being recognised.
  line("lan-recv:1", " " + ev::event_line(ev::Cancelled{ev::Cancelled::By::ThisReceiver}) + " ");
  // Only the running task turns to cancelled; the one that had already finished keeps its status,
  // so a late cancel does not rewrite what was received.
  EXPECT_EQ(statuses(state.receive_tasks, "lan-recv:1:g"), (Lines{"已取消", "完成"}));
  EXPECT_TRUE(state.cancel_requested.contains("lan-recv:1"));
  // Reading own here relies on the session still being in the map: a receive's cancel clears its
  // current task but does not erase the session.
  EXPECT_FALSE(own.progress_task_id);
  // Due at the present moment, with no delay added.
  EXPECT_EQ(state.archive_due.at("lan-recv:1:g"), now);
  EXPECT_EQ(state.status_text, "接收已取消");
  EXPECT_EQ(state.toast, "接收已取消");

  // The status is set to a known text first, so the check shows that a cancel by this receiver
  // means nothing on a send's key.
  state.status_text = "就绪";
  event("send:1", ev::Cancelled{ev::Cancelled::By::ThisReceiver});
  EXPECT_EQ(state.status_text, "就绪");
}

// The receive service that comes back and fails as before is not told again in a notice over
// whatever the user is doing: the Receive page says it is down. Another failure is told.
TEST_F(Failures, TheReceiveServiceFailingAgainAsBeforeIsToldOnce) {
  // Both failures in this test are of kind Unspecified, so what counts as "the same failure"
  // cannot be decided by the kind alone; the details have to differ for the second one to be told.
  const auto kNoInterface = failed(
      Kind::Unspecified, "LAN-only mode could not find an active local IPv4 network interface");
  event("lan-recv", kNoInterface);
  const ui::Wording told = state.notice;
  EXPECT_FALSE(told.empty());
  EXPECT_EQ(state.toast, told);

  // It ended and was started again.
  state.receive_recovery.failures = 1;
  // Both are emptied so that finding them empty after the repeat proves that nothing was written
  // to them again. The status line is left alone and still has to show the failure.
  state.notice.clear();
  state.toast.clear();
  event("lan-recv", kNoInterface);
  EXPECT_EQ(state.notice, "");
  EXPECT_EQ(state.toast, "");
  EXPECT_EQ(state.status_text, told);

  // The count of failures is still 1 here, so it is the new reason that brings the notice back,
  // not a fresh start of the count.
  event("lan-recv", failed(Kind::Unspecified, "bind UDP port: address already in use"));
  EXPECT_FALSE(state.notice.empty());
  EXPECT_NE(state.notice, told);
}

// The sender's cancel can arrive as a cancel event or as a failure of the matching kind, fatal or
// not, and all of them must end the same way: task cancelled, status and toast told, and no
// notice, since a cancel by the other side is not an error.
TEST_F(Failures, SenderCancelledAsTheReceiverSeesIt) {
  struct Case {
    std::string key;
    ev::Event fact;
    bool own_cancel;  // a pairing-code receive is stopped by its own deadline
  };
  const std::vector<Case> cases = {
      {"recv:1", ev::Cancelled{ev::Cancelled::By::Sender}, true},
      {"lan-recv:3", ev::Cancelled{ev::Cancelled::By::Sender}, false},
      {"recv:1", failed(Kind::CancelledBySender, "receive: transfer cancelled by sender: closed"),
       true},
      {"recv:1", failed(Kind::CancelledBySender, "closed", false), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ev::event_line(c.fact));
    state = source_language_state();
    state.sessions[c.key].group = c.key;
    add_task(state.receive_tasks, c.key, "传输中");
    event(c.key, c.fact);
    EXPECT_EQ(statuses(state.receive_tasks, c.key), Lines{"已取消"});
    EXPECT_TRUE(state.peer_cancelled.contains(c.key));
    // Compared with the case's flag rather than expected true: "recv:1" also gets a cancel request
    // of its own, whereas "lan-recv:3" must have none.
    EXPECT_EQ(state.cancel_requested.contains(c.key), c.own_cancel);
    EXPECT_EQ(state.status_text, "发送方已取消发送");
    EXPECT_EQ(state.toast, "发送方已取消发送");
    EXPECT_TRUE(state.notice.empty());
  }
}

// Unlike a receive, a send stays in the cancelling state after the other side's cancel. The
// session from send_session would be finished at once by an ordinary fatal failure, as later tests
// show, so the third, fatal fact checks that the cancel kind is looked at before that.
TEST_F(Failures, ReceiverCancelledAsTheSenderSeesIt) {
  for (const ev::Event& fact :
       {ev::Event(ev::Cancelled{ev::Cancelled::By::Receiver}),
        ev::Event(failed(Kind::CancelledByReceiver, "receiver cancelled transfer", false)),
        ev::Event(failed(Kind::CancelledByReceiver, "closed: receiver cancelled transfer"))}) {
    SCOPED_TRACE(ev::event_line(fact));
    state = source_language_state();
    send_session("send:1");
    event("send:1", fact);
    EXPECT_EQ(statuses(state.send_tasks, "send:1"), Lines{"正在取消…"});
    EXPECT_TRUE(state.peer_cancelled.contains("send:1"));
    // The cancel request is what makes later progress lines of this send be dropped while it is
    // ending.
    EXPECT_TRUE(state.cancel_requested.contains("send:1"));
    EXPECT_EQ(state.status_text, "接收方已取消接收，正在结束发送…");
    EXPECT_TRUE(state.notice.empty());
    // The send waits for its child's exit.
    EXPECT_NE(session("send:1"), nullptr);
  }
}

// A decline arrives as a fatal failure but is not treated as an error: the task gets its own
// status, and neither the notice nor last_error is filled. The session must also survive, since
// the last line reads through it.
TEST_F(Failures, AFailureOfTheDeclinedKindIsADecline) {
  send_session("send:1");
  event("send:1", failed(Kind::Declined, "receiver declined the transfer"));
  EXPECT_EQ(statuses(state.send_tasks, "send:1"), Lines{"接收方拒绝"});
  EXPECT_TRUE(state.receiver_declined.contains("send:1"));
  EXPECT_TRUE(state.notice.empty());
  EXPECT_TRUE(session("send:1")->last_error.empty());
}

// Peer paths and names carry the phrases too: neither they nor the human lines count.
TEST_F(Failures, PhrasesInsideNamesAreNoCancelOrFailure) {
  struct Case {
    std::string key;
    std::string text;
  };
  // Three sorts of text are tried: events whose item names hold the phrases, human lines that look
  // like errors, and the bare word of an old-style cancel. Every one goes through line() as raw
  // text, so the interpreter has to tell events from other output by form.
  const std::vector<Case> cases = {
      {"send:1", ev::event_line(ev::ItemStarted{"file", "receiver-cancelled.txt"})},
      {"send:1", ev::event_line(ev::ItemStarted{"file", "x batch failed: y"})},
      {"send:1", "ERROR: closed by peer: receiver-cancelled (code 0)"},
      {"send:1", "batch failed: receiver declined the transfer"},
      {"recv:1",
       ev::event_line(ev::ItemSaved{"file", "sender-cancelled.txt", "/d/sender-cancelled.txt"})},
      {"recv:1", "ERROR: receive: transfer cancelled by sender"},
      {"recv:1", "TRANSFER_CANCELLED_BY_SENDER"},
      {"recv:1", ev::event_line(ev::ItemStarted{"file", "batch failed: x"})},
      {"lan-recv:1", ev::event_line(ev::ItemStarted{
                         "file", "receiver-cancelled sender-cancelled batch failed: x"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    state = source_language_state();
    state.sessions[c.key].group = c.key;
    // With the plan marked as sent, a line wrongly read as a failure would finish the send and
    // erase its session, which the check below would catch.
    state.sessions[c.key].plan_sent = true;
    // Planted in every round, because a wrongly read claim failure would remove this entry.
    state.pending_code_receives["recv:1"] = "配对码验证成功，等待发送方传输请求";
    line(c.key, c.text);
    EXPECT_TRUE(state.peer_cancelled.empty());
    EXPECT_TRUE(state.cancel_requested.empty());
    EXPECT_TRUE(state.receiver_declined.empty());
    EXPECT_TRUE(state.notice.empty());
    EXPECT_TRUE(state.toast.empty());
    EXPECT_TRUE(state.archive_due.empty());
    EXPECT_TRUE(state.pending_code_receives.contains("recv:1"));
    ASSERT_NE(session(c.key), nullptr);
    EXPECT_TRUE(session(c.key)->last_error.empty());
    // A started item may add a task to either list, so both are searched for one that was wrongly
    // ended.
    for (auto* list : {&state.send_tasks, &state.receive_tasks})
      for (const auto& task : *list) EXPECT_FALSE(ui::is_terminal_status(task.status));
  }
}

// The same event ends the two sides differently. A send is finished and its session erased; a
// receive keeps its session, with the reason in last_error, no current task, and its group due for
// archiving.
TEST_F(Failures, PeerFailureEndsBothKindsOfSession) {
  // The peer's reason is told, without the side the engine names.
  std::string message = "对方报告传输失败：disk full";
  send_session("send:1");
  event("send:1", ev::PeerFailed{ev::PeerFailed::Side::Receiver, "disk full"});
  EXPECT_EQ(session("send:1"), nullptr);  // finished
  EXPECT_EQ(state.status_text, message);
  EXPECT_EQ(state.notice, message);
  EXPECT_EQ(state.toast, message);

  state = source_language_state();
  // The sender's reason starts like a local file error, but it is passed on whole behind the usual
  // prefix and brings no advice about files on this device.
  message = "对方报告传输失败：input file unavailable: /a: gone";
  // Taken after the state is replaced; a reference into the earlier sessions would no longer be
  // valid.
  ui::TransferSession& own = state.sessions["recv:1"];
  own.group = "recv:1";
  own.progress_task_id = 3;
  event("recv:1", ev::PeerFailed{ev::PeerFailed::Side::Sender, "input file unavailable: /a: gone"});
  EXPECT_EQ(own.last_error, message);
  EXPECT_FALSE(own.progress_task_id);
  EXPECT_TRUE(state.archive_due.contains("recv:1"));
  EXPECT_EQ(state.notice, message);
}

// Notice and status are given separately because they can differ: an engine error without advice
// leaves the notice empty while the status points to the task card.
TEST_F(Failures, SendFailureMessages) {
  struct Case {
    const char* name;
    std::string key;
    ev::TransferFailed fact;
    std::string notice;
    std::string status;
  };
  const std::string unfinished = "文件传输未完成，原因见任务卡片和历史记录。";
  // The key matters as well as the kind. For "send:1" an Unspecified failure gives the general
  // status, while for "host:1" the same kind gives the room prefix and the detail in both places.
  // A refused code on "host:1" splits them: the rule for codes goes to the notice, the prefixed
  // detail to the status.
  const std::vector<Case> cases = {
      {"a hint", "send:1", failed(Kind::ConnectTimeout, "dial: could not connect: timed out"),
       kTimeoutHint, kTimeoutHint},
      {"the engine's error, kept out of the notice", "send:1",
       failed(Kind::Unspecified, "write item body: closed"), "", unfinished},
      {"no error known", "send:1", failed(Kind::Unspecified, "write item body: closed", false), "",
       unfinished},
      {"a room that sent nothing", "host:1", failed(Kind::Unspecified, "create room: 500"),
       "创建发送配对失败：create room: 500", "创建发送配对失败：create room: 500"},
      {"an unreadable source", "send:1",
       failed(Kind::FileUnavailable,
              "read source: input file unavailable: /home/u/a b.txt: permission denied", true,
              "/home/u/a b.txt"),
       "所选内容 /home/u/a b.txt "
       "无法读取或在发送期间发生变化。可能被其他程序占用或没有读取权限；请关闭占用该内容的程序或检"
       "查权限后重试。",
       "所选内容 /home/u/a b.txt "
       "无法读取或在发送期间发生变化。可能被其他程序占用或没有读取权限；请关闭占用该内容的程序或检"
       "查权限后重试。"},
      {"a source that changed", "send:1",
       failed(Kind::FileUnavailable, "source file changed while sending: c.txt", false, "c.txt"),
       "所选内容 c.txt "
       "无法读取或在发送期间发生变化。可能被其他程序占用或没有读取权限；请关闭占用该内容的程序或检"
       "查权限后重试。",
       "所选内容 c.txt "
       "无法读取或在发送期间发生变化。可能被其他程序占用或没有读取权限；请关闭占用该内容的程序或检"
       "查权限后重试。"},
      {"a code the service refused", "host:1",
       failed(Kind::CodeFormat, "create room: HTTP 400 bad_code"),
       "配对服务返回 HTTP 400 bad_code。配对码必须为 6–8 位大写英文字母 A–Z 或数字 "
       "0–9，请检查配对码并确认服务端已部署最新规则。",
       "创建发送配对失败：create room: HTTP 400 bad_code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state = source_language_state();
    // plan_sent is left unset, so even a fatal failure keeps the session.
    state.sessions[c.key].group = c.key;
    event(c.key, c.fact);
    EXPECT_EQ(state.notice, c.notice);
    EXPECT_EQ(state.status_text, c.status);
    // Without the plan written the child's exit finishes the send.
    EXPECT_NE(session(c.key), nullptr);
  }
}

// However the engine words its refusal, the reason it gives is what the task and the history
// record say, not a pointer to a log.
TEST_F(Failures, TheEngineReasonReachesTheTaskAndTheRecord) {
  // The second case reports one reason twice, first as not fatal and then as fatal. It must still
  // end in one failed task and one history record, not two.
  struct Case {
    std::vector<ev::Event> facts;
    std::string reason;
  };
  const std::string link =
      "folder transfer does not follow symbolic links: /home/u/d/dangling_link";
  const std::string fifo = "send item: unsupported folder entry: /home/u/d/fifo_pipe";
  const std::vector<Case> cases = {
      {{failed(Kind::Unspecified, link)}, link},
      {{failed(Kind::Unspecified, fifo, false), failed(Kind::Unspecified, fifo)}, fifo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    state = source_language_state();
    state.history_may_save = false;
    // The refused folder returns to the send list, whose folder preview reports to the queue.
    state.events = ui::make_event_queue();
    ui::Attachment folder;
    folder.path = "/home/u/d";
    folder.kind = ui::ContentKind::Folder;
    // The folder is attached to the session, not to the send list, so finding it in
    // state.attachments afterwards shows that finishing the send put it back.
    send_session("send:1").attachments.push_back(folder);
    events("send:1", c.facts);
    // The sizes are asserted before the elements are read, so a missing task or record stops the
    // test instead of indexing an empty list.
    ASSERT_EQ(state.send_tasks.size(), 1u);
    EXPECT_EQ(state.send_tasks[0].status, ui::TaskStatus::Failed);
    EXPECT_EQ(state.send_tasks[0].error, c.reason);
    ASSERT_EQ(state.history.size(), 1u);
    EXPECT_EQ(state.history[0].status, c.reason);
    EXPECT_FALSE(state.history[0].success);
    ASSERT_EQ(state.attachments.size(), 1u) << "nothing went out: the folder is back in the list";
    EXPECT_EQ(state.attachments[0].path, "/home/u/d");
  }
}

// The counterpart of the cases above without a plan: here the failure itself erases the session,
// and the advice has to outlive it in the notice.
TEST_F(Failures, SendFailureFinishesASendWhosePlanWasWritten) {
  send_session("send:1");
  event("send:1", failed(Kind::ServiceUnreachable, "identity service unreachable (GET /identity)"));
  EXPECT_EQ(session("send:1"), nullptr);
  EXPECT_EQ(state.notice, kServiceHint);
}

TEST_F(Failures, FailureOfACancelledSendChangesNothing) {
  send_session("send:1");
  // The cancel request comes before the failures. Without it, the first one would finish this send
  // and show the timeout advice, as its plan counts as written.
  state.cancel_requested.insert("send:1");
  state.status_text = "正在取消传输…";
  event("send:1", failed(Kind::ConnectTimeout, "dial: connection timed out"));
  event("send:1", failed(Kind::CancelledBySender, "transfer cancelled by sender"));
  EXPECT_TRUE(state.notice.empty());
  EXPECT_NE(session("send:1"), nullptr);
}

// While a code is still being claimed, an Unspecified failure gets the claim's own sentence
// instead of the engine's detail, unlike the receives in the next test. The same message must
// reach the status, notice, toast and last_error, and the code must no longer be pending.
TEST_F(Failures, ClaimFailuresOfAPairingCodeReceive) {
  struct Case {
    ev::TransferFailed fact;
    std::string message;
  };
  const std::vector<Case> cases = {
      {failed(Kind::ServiceUnreachable, "claim room: rendezvous unreachable"), kServiceHint},
      {failed(Kind::CodeTaken, "claim room: room KZ7Q2M already claimed"),
       "此配对码已被其他接收端使用，本次接收已取消。"},
      {failed(Kind::CodeFormat, "invalid room code: expected 6–8 characters"),
       "配对码格式错误，本次接收已取消。"},
      {failed(Kind::Unspecified, "claim room: 500"),
       "配对码验证失败，本次接收已取消，请检查配对码或网络。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fact.detail);
    state = source_language_state();
    claim_session("recv:1", "KZ7Q2M");
    event("recv:1", c.fact);
    EXPECT_FALSE(state.pending_code_receives.contains("recv:1"));
    EXPECT_EQ(state.status_text, c.message);
    EXPECT_EQ(state.notice, c.message);
    EXPECT_EQ(state.toast, c.message);
    EXPECT_EQ(session("recv:1")->last_error, c.message);
    EXPECT_TRUE(state.archive_due.contains("recv:1"));
  }
}

TEST_F(Failures, ReceiveFailureMessages) {
  struct Case {
    ev::TransferFailed fact;
    std::string message;
  };
  // What is shown depends on how much is known: advice if the kind has some, else the kind's
  // sentence followed by the detail, else the detail alone, and a fixed sentence when the detail
  // is empty. Whether the failure is fatal makes no difference.
  const std::vector<Case> cases = {
      {failed(Kind::ConnectTimeout, "accept: connection timeout"), kTimeoutHint},
      {failed(Kind::Unspecified, "write: disk full"), "write: disk full"},
      {failed(Kind::Unspecified, "write: disk full", false), "write: disk full"},
      // The engine's details led by the sentence of their kind.
      {failed(Kind::NoSpace, "write a.bin: No space left on device"),
       "目标磁盘空间不足。详情：write a.bin: No space left on device"},
      {failed(Kind::Unspecified, ""), "接收失败：传输进程意外结束，未给出原因。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fact.detail);
    state = source_language_state();
    ui::TransferSession& own = state.sessions["lan-recv:2"];
    own.group = "lan-recv:2:g";
    // No task has this id; the value is only there to be cleared.
    own.progress_task_id = 9;
    event("lan-recv:2", c.fact);
    EXPECT_EQ(state.status_text, c.message);
    EXPECT_EQ(state.notice, c.message);
    EXPECT_EQ(state.toast, c.message);
    EXPECT_EQ(own.last_error, c.message);
    EXPECT_FALSE(own.progress_task_id);
    EXPECT_TRUE(state.archive_due.contains("lan-recv:2:g"));
  }
}

TEST_F(Failures, ItemVerificationFailureKeepsAnEarlierError) {
  ui::TransferSession& own = state.sessions["recv:1"];
  own.group = "recv:1";
  event("recv:1", ev::ItemMismatch{"photos/a.txt"});
  EXPECT_EQ(own.last_error, "接收项目校验失败：photos/a.txt");
  EXPECT_EQ(state.status_text, "接收项目校验失败：photos/a.txt");
  event("recv:1", ev::ItemMismatch{"b.txt"});
  EXPECT_EQ(own.last_error, "接收项目校验失败：photos/a.txt");
  EXPECT_EQ(state.status_text, "接收项目校验失败：b.txt");
  // The failed receive's result then shows the first one.
  event("recv:1", ev::ReceiveFinished{false});
  EXPECT_EQ(state.status_text, "接收项目校验失败：photos/a.txt");
}

}  // namespace
}  // namespace interpreter_test
