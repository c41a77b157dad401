// Cancellations, declines, failures and the advice shown for well-known engine errors; the cancel
// and failure phrases count only where the engine itself writes them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "interpreter_fixture.h"
#include "ui/events/event_queue.h"

namespace interpreter_test {
namespace {

using Lines = std::vector<std::string>;

const std::string kCodeHint = "配对码无效或已过期。请让发送方重新创建配对码，再输入新码。";
const std::string kOfflineHint =
    "对方设备当前不在线。请确认设备已开机、联网并打开 RarorUvud，然后重试。";
const std::string kServiceHint = "暂时无法连接配对服务。请检查网络，稍后重试。";
const std::string kFirewallHint =
    "网络连接可能被防火墙或安全软件阻止。请检查网络权限，允许 RarorUvud 通信后重试。";
const std::string kTimeoutHint =
    "连接对方设备超时。请确认双方联网，并检查防火墙或安全软件是否允许 RarorUvud 通信。";

class Failures : public Interpreter {};

TEST(TransferErrorHint, WellKnownErrorsInAnyCase) {
  struct Case {
    std::string text;
    std::optional<std::string> hint;
  };
  const std::vector<Case> cases = {
      {"room QQ88QQ not found or expired (rooms live 10 minutes)", kCodeHint},
      {"room EXPIRED WHILE WAITING FOR THE RECEIVER", kCodeHint},
      {"device ABC is offline", kOfflineHint},
      {"deviceis offline", std::nullopt},
      {"Service servers unavailable: both down", kServiceHint},
      {"identity service unreachable (GET /identity)", kServiceHint},
      {"rendezvous unreachable", kServiceHint},
      {"blocked by FIREWALL", kFirewallHint},
      {"connection timed out", kTimeoutHint},
      {"Connection Timeout after 8s", kTimeoutHint},
      {"dial: could not connect: peer timed out", kTimeoutHint},
      {"not found or expired; firewall; connection timed out", kCodeHint},
      {"timed out waiting for receiver approval", std::nullopt},
      {"disk full", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::transfer_error_hint(c.text), c.hint) << c.text;
}

// Paths can hold any word: a failing line is advised by what failed, never by the names of the
// files in it.
TEST(TransferErrorHint, WordsInPathsChooseNoHint) {
  struct Case {
    std::string text;
    std::optional<std::string> hint;
  };
  const std::vector<Case> cases = {
      {"ERROR: send batch failed: input file unavailable: firewall-rules.pdf: permission denied",
       std::nullopt},
      {"ERROR: input file unavailable: /home/u/firewall/notes.txt: Permission denied",
       std::nullopt},
      {"batch failed: source file changed while sending: connection timed out.log", std::nullopt},
      {"ERROR: input file unavailable: /srv/connect/timed out/a.bin: No such file or directory",
       std::nullopt},
      {"ERROR: input file unavailable: room AB not found or expired.txt: Permission denied",
       std::nullopt},
      {"ERROR: input file unavailable: /tmp/pc is offline.txt: No such file or directory",
       std::nullopt},
      {"ERROR: resolve receive directory /home/u/rendezvous unreachable: Permission denied",
       std::nullopt},
      {"ERROR: resolve receive directory /mnt/firewall: No such file or directory", std::nullopt},
      {"ERROR: write item body: /data/connect-timed-out.iso: closed", std::nullopt},
      // The engine's own phrases still tell their kind, with a path elsewhere in the line.
      {"ERROR: send /home/u/firewall.pdf: dial: could not connect: peer timed out", kTimeoutHint},
      {"ERROR: identity service unreachable (GET /identity): connection refused", kServiceHint},
      {"ERROR: identity code ABC123 is offline (last seen 5 min ago)", kOfflineHint},
      {"ERROR: room QQ88QQ not found or expired (rooms live 10 minutes)", kCodeHint},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::transfer_error_hint(c.text), c.hint) << c.text;
}

TEST_F(Failures, ReceiveCancelledEndsTheReceiveAtOnce) {
  ui::TransferSession& own = state.sessions["lan-recv:1"];
  own.group = "lan-recv:1:g";
  uint64_t task_id = add_task(state.receive_tasks, "lan-recv:1:g", "传输中").id;
  add_task(state.receive_tasks, "lan-recv:1:g", "完成");
  own.progress_task_id = task_id;
  line("lan-recv:1", " TRANSFER_CANCELLED ");
  EXPECT_EQ(statuses(state.receive_tasks, "lan-recv:1:g"), (Lines{"已取消", "完成"}));
  EXPECT_TRUE(state.cancel_requested.contains("lan-recv:1"));
  EXPECT_FALSE(own.progress_task_id);
  EXPECT_EQ(state.archive_due.at("lan-recv:1:g"), now);
  EXPECT_EQ(state.status_text, "接收已取消");
  EXPECT_EQ(state.toast, "接收已取消");

  state.status_text = "就绪";
  line("send:1", "TRANSFER_CANCELLED");
  EXPECT_EQ(state.status_text, "就绪");
}

// The receive service that comes back and fails as before is not told again in a notice over
// whatever the user is doing: the Receive page says it is down. Another failure is told.
TEST_F(Failures, TheReceiveServiceFailingAgainAsBeforeIsToldOnce) {
  const std::string kNoInterface =
      "ERROR: LAN-only mode could not find an active local IPv4 network interface";
  line("lan-recv", kNoInterface);
  const std::string told = state.notice;
  EXPECT_FALSE(told.empty());
  EXPECT_EQ(state.toast, told);

  // It ended and was started again.
  state.receive_recovery.failures = 1;
  state.notice.clear();
  state.toast.clear();
  line("lan-recv", kNoInterface);
  EXPECT_EQ(state.notice, "");
  EXPECT_EQ(state.toast, "");
  EXPECT_EQ(state.status_text, told);

  line("lan-recv", "ERROR: bind UDP port: address already in use");
  EXPECT_FALSE(state.notice.empty());
  EXPECT_NE(state.notice, told);
}

TEST_F(Failures, SenderCancelledAsTheReceiverSeesIt) {
  struct Case {
    std::string key;
    std::string text;
    bool own_cancel;  // a pairing-code receive is stopped by its own deadline
  };
  const std::vector<Case> cases = {
      {"recv:1", "TRANSFER_CANCELLED_BY_SENDER", true},
      {"lan-recv:3", "TRANSFER_CANCELLED_BY_SENDER", false},
      {"recv:1", "ERROR: receive: Transfer cancelled by sender: closed", true},
      {"recv:1", "batch failed: peer sender-cancelled", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    state = source_language_state();
    state.sessions[c.key].group = c.key;
    add_task(state.receive_tasks, c.key, "传输中");
    line(c.key, c.text);
    EXPECT_EQ(statuses(state.receive_tasks, c.key), Lines{"已取消"});
    EXPECT_TRUE(state.peer_cancelled.contains(c.key));
    EXPECT_EQ(state.cancel_requested.contains(c.key), c.own_cancel);
    EXPECT_EQ(state.status_text, "发送方已取消发送");
    EXPECT_EQ(state.toast, "发送方已取消发送");
    EXPECT_TRUE(state.notice.empty());
  }
}

TEST_F(Failures, ReceiverCancelledAsTheSenderSeesIt) {
  for (const char* text :
       {"TRANSFER_CANCELLED_BY_RECEIVER", "batch failed: receiver cancelled transfer",
        "ERROR: closed: RECEIVER-CANCELLED"}) {
    SCOPED_TRACE(text);
    state = source_language_state();
    send_session("send:1");
    line("send:1", text);
    EXPECT_EQ(statuses(state.send_tasks, "send:1"), Lines{"正在取消…"});
    EXPECT_TRUE(state.peer_cancelled.contains("send:1"));
    EXPECT_TRUE(state.cancel_requested.contains("send:1"));
    EXPECT_EQ(state.status_text, "接收方已取消接收，正在结束发送…");
    EXPECT_TRUE(state.notice.empty());
    // The send waits for its child's exit.
    EXPECT_NE(session("send:1"), nullptr);
  }
}

TEST_F(Failures, DeclineInsideAnErrorLineIsADecline) {
  send_session("send:1");
  line("send:1", "ERROR: receiver declined the transfer");
  EXPECT_EQ(statuses(state.send_tasks, "send:1"), Lines{"接收方拒绝"});
  EXPECT_TRUE(state.receiver_declined.contains("send:1"));
  EXPECT_TRUE(state.notice.empty());
  EXPECT_TRUE(session("send:1")->last_error.empty());
}

// Peer paths and names carry the phrases too: only the engine's own error lines count.
TEST_F(Failures, PhrasesInsideNamesAreNoCancelOrFailure) {
  struct Case {
    std::string key;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"send:1", "=== item #1/1: file | receiver-cancelled.txt ==="},
      {"send:1", "file: receiver declined the transfer.txt (0.00 MiB) sha256 ab"},
      {"send:1", "=== item #1/1: file | x batch failed: y ==="},
      {"send:1",
       "connection observer ended: id=1 reason=closed by peer: receiver-cancelled (code 0)"},
      {"recv:1", "saved item: file\tsender-cancelled.txt\t/d/sender-cancelled.txt"},
      {"recv:1", "receiving: transfer cancelled by sender (0.00 MiB) sha256 ab"},
      {"recv:1", "=== item #1/1: file | batch failed: x ==="},
      {"recv:1", "saved item: file\titem hash mismatch: x\t/d/item hash mismatch: x"},
      {"lan-recv:1",
       "=== item #1/1: file | receiver-cancelled sender-cancelled batch failed: x ==="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    state = source_language_state();
    state.sessions[c.key].group = c.key;
    state.sessions[c.key].plan_sent = true;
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
    for (auto* list : {&state.send_tasks, &state.receive_tasks})
      for (const auto& task : *list) EXPECT_FALSE(ui::is_terminal_status(task.status));
  }
}

TEST_F(Failures, PeerFailureEndsBothKindsOfSession) {
  // The peer's reason is told, without the side the engine names.
  std::string message = "对方报告传输失败：disk full";
  send_session("send:1");
  line("send:1", "TRANSFER_FAILED_BY_PEER: receiver: disk full");
  EXPECT_EQ(session("send:1"), nullptr);  // finished
  EXPECT_EQ(state.status_text, message);
  EXPECT_EQ(state.notice, message);
  EXPECT_EQ(state.toast, message);

  state = source_language_state();
  message = "对方报告传输失败：input file unavailable: /a: gone";
  ui::TransferSession& own = state.sessions["recv:1"];
  own.group = "recv:1";
  own.progress_task_id = 3;
  line("recv:1", "TRANSFER_FAILED_BY_PEER: sender: input file unavailable: /a: gone");
  EXPECT_EQ(own.last_error, message);
  EXPECT_FALSE(own.progress_task_id);
  EXPECT_TRUE(state.archive_due.contains("recv:1"));
  EXPECT_EQ(state.notice, message);
}

TEST_F(Failures, SendFailureMessages) {
  struct Case {
    const char* name;
    std::string key;
    std::string text;
    std::string notice;
    std::string status;
  };
  const std::string unfinished = "文件传输未完成，原因见任务卡片和历史记录。";
  const std::vector<Case> cases = {
      {"a hint", "send:1", "ERROR: dial: could not connect: timed out", kTimeoutHint, kTimeoutHint},
      {"the engine's error, kept out of the notice", "send:1", "ERROR: write item body: closed", "",
       unfinished},
      {"no error known", "send:1", "batch failed: write item body: closed", "", unfinished},
      {"a room that sent nothing", "host:1", "ERROR: create room: 500",
       "创建发送配对失败：create room: 500", "创建发送配对失败：create room: 500"},
      {"an unreadable source", "send:1",
       "ERROR: read source: input file unavailable: /home/u/a b.txt: permission denied",
       "所选内容 /home/u/a b.txt "
       "无法读取或在发送期间发生变化。可能被其他程序占用或没有读取权限；请关闭占用该内容的程序或检"
       "查权限后重试。",
       "所选内容 /home/u/a b.txt "
       "无法读取或在发送期间发生变化。可能被其他程序占用或没有读取权限；请关闭占用该内容的程序或检"
       "查权限后重试。"},
      {"a source that changed", "send:1",
       "batch failed: source file changed while sending:  c.txt ",
       "所选内容 c.txt "
       "无法读取或在发送期间发生变化。可能被其他程序占用或没有读取权限；请关闭占用该内容的程序或检"
       "查权限后重试。",
       "所选内容 c.txt "
       "无法读取或在发送期间发生变化。可能被其他程序占用或没有读取权限；请关闭占用该内容的程序或检"
       "查权限后重试。"},
      {"a code the service refused", "host:1", "ERROR: create room: HTTP 400 bad_code",
       "配对服务返回 HTTP 400 bad_code。配对码必须为 6–8 位大写英文字母 A–Z 或数字 "
       "0–9，请检查配对码并确认服务端已部署最新规则。",
       "创建发送配对失败：create room: HTTP 400 bad_code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state = source_language_state();
    state.sessions[c.key].group = c.key;
    line(c.key, c.text);
    EXPECT_EQ(state.notice, c.notice);
    EXPECT_EQ(state.status_text, c.status);
    // Without the plan written the child's exit finishes the send.
    EXPECT_NE(session(c.key), nullptr);
  }
}

// However the engine words its refusal, the reason it gives is what the task and the history
// record say, not a pointer to a log.
TEST_F(Failures, TheEngineReasonReachesTheTaskAndTheRecord) {
  struct Case {
    Lines lines;
    std::string reason;
  };
  const std::string link =
      "folder transfer does not follow symbolic links: /home/u/d/dangling_link";
  const std::vector<Case> cases = {
      {{"ERROR: " + link}, link},
      {{"batch failed: send item: unsupported folder entry: /home/u/d/fifo_pipe",
        "ERROR: send item: unsupported folder entry: /home/u/d/fifo_pipe"},
       "send item: unsupported folder entry: /home/u/d/fifo_pipe"},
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
    send_session("send:1").attachments.push_back(folder);
    for (const auto& text : c.lines) line("send:1", text);
    ASSERT_EQ(state.send_tasks.size(), 1u);
    EXPECT_EQ(state.send_tasks[0].status, "失败");
    EXPECT_EQ(state.send_tasks[0].error, c.reason);
    ASSERT_EQ(state.history.size(), 1u);
    EXPECT_EQ(state.history[0].status, c.reason);
    EXPECT_FALSE(state.history[0].success);
    ASSERT_EQ(state.attachments.size(), 1u) << "nothing went out: the folder is back in the list";
    EXPECT_EQ(state.attachments[0].path, "/home/u/d");
  }
}

TEST_F(Failures, SendFailureFinishesASendWhosePlanWasWritten) {
  send_session("send:1");
  line("send:1", "ERROR: identity service unreachable (GET /identity)");
  EXPECT_EQ(session("send:1"), nullptr);
  EXPECT_EQ(state.notice, kServiceHint);
}

TEST_F(Failures, FailureOfACancelledSendChangesNothing) {
  send_session("send:1");
  state.cancel_requested.insert("send:1");
  state.status_text = "正在取消传输…";
  line("send:1", "ERROR: dial: connection timed out");
  line("send:1", "ERROR: transfer cancelled by sender");
  EXPECT_TRUE(state.notice.empty());
  EXPECT_NE(session("send:1"), nullptr);
}

TEST_F(Failures, ClaimFailuresOfAPairingCodeReceive) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"ERROR: claim room: rendezvous unreachable", kServiceHint},
      {"ERROR: claim room: room KZ7Q2M already claimed",
       "此配对码已被其他接收端使用，本次接收已取消。"},
      {"ERROR: invalid room code: expected 6–8 characters", "配对码格式错误，本次接收已取消。"},
      {"ERROR: claim room: 500", "配对码验证失败，本次接收已取消，请检查配对码或网络。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    state = source_language_state();
    claim_session("recv:1", "KZ7Q2M");
    line("recv:1", c.text);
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
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"ERROR: accept: connection timeout", kTimeoutHint},
      {"ERROR: write: disk full", "write: disk full"},
      {"batch failed: write: disk full", "write: disk full"},
      {"ERROR:", "接收失败：传输进程意外结束，未给出原因。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    state = source_language_state();
    ui::TransferSession& own = state.sessions["lan-recv:2"];
    own.group = "lan-recv:2:g";
    own.progress_task_id = 9;
    line("lan-recv:2", c.text);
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
  line("recv:1", "item hash mismatch:  photos/a.txt ");
  EXPECT_EQ(own.last_error, "接收项目校验失败：photos/a.txt");
  EXPECT_EQ(state.status_text, "接收项目校验失败：photos/a.txt");
  line("recv:1", "item hash mismatch: b.txt");
  EXPECT_EQ(own.last_error, "接收项目校验失败：photos/a.txt");
  EXPECT_EQ(state.status_text, "接收项目校验失败：b.txt");
  // The failed receive's result then shows the first one.
  line("recv:1",
       "done: 0.00 MiB in 0.0s (avg 0.00 MiB/s) one or more item hashes failed -> FAIL "
       "(hash mismatch)");
  EXPECT_EQ(state.status_text, "接收项目校验失败：photos/a.txt");
}

}  // namespace
}  // namespace interpreter_test
