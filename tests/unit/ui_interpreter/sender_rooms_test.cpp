// A sender's stages as status texts, and the room lines of host children and pairing-code
// receives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "interpreter_fixture.h"
#include "ui/dispatch/poll_events.h"

namespace interpreter_test {
namespace {

using Lines = std::vector<std::string>;

class SenderRooms : public Interpreter {};

// The same stage can read differently by the kind of child, which is told from the key. A receive
// key shows none of these texts, since the stages belong to senders.
TEST_F(SenderRooms, SenderStagesAsStatusTexts) {
  using Stage = ev::SenderStage;
  auto stage = [](Stage s) { return ev::event_line(ev::StageReached{s}); };
  struct Case {
    std::string text;
    std::string send;  // the status a send child shows; "" for no change
    std::string host;
  };
  const std::string connecting = "正在连接远程设备";
  // The two columns part at Prepared: a send child goes straight on to connecting, while a host
  // has its files ready and waits for somebody to enter the code. BatchCounted shows the same text
  // as SendingManifest, so the order in which the two arrive is not visible.
  const std::vector<Case> cases = {
      {stage(Stage::Preparing), "正在准备文件", "正在准备文件"},
      {stage(Stage::Prepared), connecting, "文件已准备，等待对方连接"},
      {stage(Stage::Connecting), connecting, connecting},
      {stage(Stage::ReceiverClaimedRoom), connecting, connecting},
      {stage(Stage::Connected), "已连接远程设备，正在发送文件清单",
       "已连接远程设备，正在发送文件清单"},
      {ev::event_line(ev::BatchCounted{1, 1152}), "正在发送文件清单", "正在发送文件清单"},
      {stage(Stage::SendingManifest), "正在发送文件清单", "正在发送文件清单"},
      {stage(Stage::AwaitingApproval), "等待对方接受", "等待对方接受"},
      {stage(Stage::Approved), "对方已接受，正在传输文件", "对方已接受，正在传输文件"},
      {stage(Stage::Verifying), "等待接收端校验文件", "等待接收端校验文件"},
      // The human lines beside the events are for people.
      {"connecting to remote device", "", ""},
      {"waiting for receiver to verify files", "", ""},
  };
  for (const auto& c : cases) {
    for (const char* key : {"send:1", "host:1", "recv:1"}) {
      SCOPED_TRACE(c.text + " on " + key);
      // A known text is set before each line, so that an ignored line can be told from one that
      // wrote something.
      state.status_text = "就绪";
      line(key, c.text);
      std::string expected = std::string(key) == "send:1"   ? c.send
                             : std::string(key) == "host:1" ? c.host
                                                            : "";
      EXPECT_EQ(state.status_text, expected.empty() ? "就绪" : expected);
    }
  }
}

// The approval stages move the tasks whose group is the child's own key.
TEST_F(SenderRooms, ApprovalStagesMoveTheKeysTasks) {
  // The session's group is made to differ from the key, so the tasks can be found by the key
  // alone.
  state.sessions["send:1"].group = "elsewhere";
  add_task(state.send_tasks, "send:1", "等待连接");
  // A task that has already failed must not be brought back to life by a later stage.
  add_task(state.send_tasks, "send:1", "失败");
  // This key begins with "send:1", so a comparison by prefix instead of the whole key would move
  // its task too.
  add_task(state.send_tasks, "send:10", "等待连接");
  event("send:1", ev::StageReached{ev::SenderStage::AwaitingApproval});
  EXPECT_EQ(statuses(state.send_tasks, "send:1"), (Lines{"等待接收方确认", "失败"}));
  EXPECT_EQ(state.status_text, "等待对方接受");
  event("send:1", ev::StageReached{ev::SenderStage::Approved});
  EXPECT_EQ(statuses(state.send_tasks, "send:1"), (Lines{"传输中", "失败"}));
  EXPECT_EQ(statuses(state.send_tasks, "send:10"), Lines{"等待连接"});
}

// A code that differs from the one asked for is an error: the host does not become ready and its
// attempt count stays. The matching code makes it ready and forgets the attempts.
TEST_F(SenderRooms, RoomCodeConfirmsOrContradictsTheHostsCode) {
  host_session("host:1", "KZ7Q2M", 2);
  event("host:1", ev::RoomCode{"KZ7Q2N"});
  EXPECT_EQ(session("host:1")->last_error, "服务器返回的配对码与输入不一致");
  EXPECT_EQ(state.status_text, "服务器返回的配对码与输入不一致");
  EXPECT_FALSE(session("host:1")->ready);
  EXPECT_EQ(state.room_code_attempts.at("host:1"), 2);

  // The human line names the right code and still changes nothing; the event after it does.
  line("host:1", "room code: KZ7Q2M");
  EXPECT_FALSE(session("host:1")->ready);
  event("host:1", ev::RoomCode{"KZ7Q2M"});
  EXPECT_TRUE(session("host:1")->ready);
  EXPECT_EQ(state.status_text, "发送配对已创建：KZ7Q2M，等待选择文件");
  EXPECT_FALSE(state.room_code_attempts.contains("host:1"));

  // Without a session only the attempt is forgotten.
  state.room_code_attempts["host:2"] = 1;
  state.status_text = "就绪";
  event("host:2", ev::RoomCode{"ABCDEF"});
  EXPECT_FALSE(state.room_code_attempts.contains("host:2"));
  EXPECT_EQ(state.status_text, "就绪");

  // On a code receive the same event just reports that the receive is running and waits for the
  // sender. On a send child it has no effect.
  claim_session("recv:1", "KZ7Q2M");
  event("recv:1", ev::RoomCode{"KZ7Q2M"});
  EXPECT_EQ(state.status_text, "远程接收任务运行中，等待发送方连接");
  state.status_text = "就绪";
  event("send:1", ev::RoomCode{"KZ7Q2M"});
  EXPECT_EQ(state.status_text, "就绪");
}

// The expiry is the fixture's clock plus the announced seconds. Zero seconds is a real answer and
// gives an expiry of now, not a missing one. The largest 64-bit value cannot be added to a time
// point without overflow, so no expiry is stored.
TEST_F(SenderRooms, EmptyRoomLifetime) {
  struct Case {
    std::string text;
    std::optional<ui::Instant> expiry;
  };
  const std::vector<Case> cases = {
      {ev::event_line(ev::RoomReady{600}), now + 600s},
      {ev::event_line(ev::RoomReady{0}), now},
      {ev::event_line(ev::RoomReady{18446744073709551615ull}), {}},
      {"empty room ready; waiting for file selection and receiver claim (room TTL 600s)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    state.room_expiry.clear();
    line("host:1", c.text);
    if (c.expiry)
      EXPECT_EQ(state.room_expiry.at("host:1"), *c.expiry);
    else
      EXPECT_FALSE(state.room_expiry.contains("host:1"));
  }
  // A room's lifetime is kept for hosts; a send child's event stores nothing.
  event("send:1", ev::RoomReady{600});
  EXPECT_FALSE(state.room_expiry.contains("send:1"));
}

// A taken code is retried silently up to the fourth attempt. On the fifth, or when no attempt is
// recorded, the user is told to choose another code.
TEST_F(SenderRooms, TakenCodeIsRetriedWhileAttemptsRemain) {
  struct Case {
    std::optional<uint8_t> attempt;
    bool retried;
  };
  const std::vector<Case> cases = {{1, true}, {4, true}, {5, false}, {{}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attempt ? int(*c.attempt) : -1);
    state = source_language_state();
    host_session("host:1", "KZ7Q2M");
    // host_session records an attempt of its own, which has to go for the case without one.
    state.room_code_attempts.erase("host:1");
    if (c.attempt) state.room_code_attempts["host:1"] = *c.attempt;
    event("host:1", ev::TransferFailed{ev::FailureKind::CodeTaken,
                                       "create room: room KZ7Q2M already exists"});
    // A retry is marked in room_code_taken and leaves both the notice and the session's error
    // empty, so the user does not see the collision.
    EXPECT_EQ(state.room_code_taken.contains("host:1"), c.retried);
    EXPECT_EQ(state.notice, c.retried ? "" : "临时配对码已被占用，请换一个临时配对码。");
    EXPECT_EQ(session("host:1")->last_error,
              c.retried ? "" : "临时配对码已被占用，请换一个临时配对码。");
  }
}

// The end of a room that is being closed is expected and stays silent, whichever of the two
// wordings arrives. That holds until the plan has been sent; after that the same event is reported
// as a failure.
TEST_F(SenderRooms, ClosingRoomsEndWithoutAFailure) {
  ui::TransferSession& own = host_session("host:1", "KZ7Q2M");
  own.closing = true;
  state.status_text = "就绪";
  for (const char* detail : {"transfer cancelled by sender", "sender closed the room"}) {
    event("host:1", ev::TransferFailed{ev::FailureKind::CancelledBySender, detail});
    EXPECT_EQ(state.status_text, "就绪");
    EXPECT_TRUE(own.last_error.empty());
    EXPECT_TRUE(state.notice.empty());
  }
  // Once the plan is on its way the room's end is the send's failure.
  own.plan_sent = true;
  // The closing flag is still set here, so plan_sent is what decides. This event also removes the
  // session, which leaves the reference own dangling; the check below looks the session up again.
  event("host:1", ev::TransferFailed{ev::FailureKind::CancelledBySender, "sender closed the room"});
  EXPECT_EQ(state.notice, "创建发送配对失败：传输已被取消。详情：sender closed the room");
  EXPECT_EQ(session("host:1"), nullptr);
}

// The sender's stage marks a room as claimed for a host but not for a send child. The receiver
// learns of it through RoomClaimed, which makes its session ready and changes what it waits for.
TEST_F(SenderRooms, ClaimedRooms) {
  event("host:1", ev::StageReached{ev::SenderStage::ReceiverClaimedRoom});
  event("send:1", ev::StageReached{ev::SenderStage::ReceiverClaimedRoom});
  EXPECT_EQ(state.claimed_rooms, (std::unordered_set<std::string>{"host:1"}));

  claim_session("recv:1", "KZ7Q2M");
  line("recv:1", "room claimed; expiry remains 10 minutes from sender creation");
  EXPECT_FALSE(session("recv:1")->ready);
  event("recv:1", ev::RoomClaimed{});
  EXPECT_EQ(state.pending_code_receives.at("recv:1"), "配对码验证成功，等待发送方传输请求");
  EXPECT_TRUE(session("recv:1")->ready);
  EXPECT_EQ(state.status_text, "配对码验证成功，等待发送方传输请求");
  // The receive service takes part in no code room, so the event must not add a waiting entry for
  // it.
  event("lan-recv", ev::RoomClaimed{});
  EXPECT_FALSE(state.pending_code_receives.contains("lan-recv"));
}

// The connection replaces the partner's name and sets the route back to Connecting, even if an
// earlier one was already known as Direct.
TEST_F(SenderRooms, ReceiverConnected) {
  struct Case {
    std::string key;
    std::string text;
    std::string peer;  // empty: no effect
  };
  const std::vector<Case> cases = {
      {"lan-recv:1", ev::event_line(ev::PeerConnected{"3bb98102"}), "3bb98102"},
      {"recv:1", ev::event_line(ev::PeerConnected{"ab cd"}), "ab cd"},
      {"recv:1", "[   0.12s] connected from 3bb98102", ""},
      {"send:1", ev::event_line(ev::PeerConnected{"3bb98102"}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The session is set up anew for each case, because recv:1 occurs twice and its first case
    // changes both fields.
    state.sessions[c.key].partner = "局域网设备";
    state.sessions[c.key].method = ui::TransferRoute::Direct;
    state.status_text = "就绪";
    line(c.key, c.text);
    if (c.peer.empty()) {
      EXPECT_EQ(session(c.key)->partner, "局域网设备");
      // For the send child the table checks the partner alone and leaves its status open.
      if (c.key != "send:1") {
        EXPECT_EQ(state.status_text, "就绪");
      }
      continue;
    }
    EXPECT_EQ(session(c.key)->partner, c.peer);
    EXPECT_EQ(session(c.key)->method, ui::TransferRoute::Connecting);
    EXPECT_EQ(state.status_text, "接收端已连接：" + c.peer);
  }
}

// Facts of a newer engine, as the receive service's and a host's lines bring them: an event of a
// kind this desktop does not know is skipped with one log line and changes nothing; a known event
// with a field it does not know acts on the fields it knows.
TEST_F(SenderRooms, FactsOfANewerEngineAreSkippedWhereUnknown) {
  host_session("host:1", "KZ7Q2M", 1);
  const auto before_sessions = state.sessions.size();
  const auto before_log = state.log_lines.size();
  state.status_text = "就绪";
  service_lines({"EVENT_PATH_WOBBLED\t" + encoded(R"({"secs":5})")});
  EXPECT_EQ(state.status_text, "就绪");
  EXPECT_EQ(state.sessions.size(), before_sessions);
  ASSERT_EQ(state.log_lines.size(), before_log + 1);
  // The log has to name the skipped event, or nobody could tell which one this desktop did not
  // know.
  EXPECT_NE(state.log_lines.back().find("PATH_WOBBLED"), std::string::npos)
      << state.log_lines.back();

  line("host:1", "EVENT_ROOM_CODE\t" + encoded(R"({"code":"KZ7Q2M","hue":"teal"})"));
  EXPECT_TRUE(session("host:1")->ready) << "the known field acts";
  EXPECT_EQ(state.status_text, "发送配对已创建：KZ7Q2M，等待选择文件");
}

// A known fact with a field of a newer engine, in JSON or in words, acts on the fields this
// desktop knows; the log tells which field was passed over.
TEST_F(SenderRooms, FieldsOfANewerEngineArePassedOverAndLogged) {
  host_session("host:1", "KZ7Q2M", 1);
  state.status_text = "就绪";
  auto before_log = state.log_lines.size();
  ui::handle_process_line(*window, state, "host:1",
                          "EVENT_ROOM_CODE\t" + encoded(R"({"code":"KZ7Q2M","hue":"teal"})"));
  EXPECT_TRUE(session("host:1")->ready) << "the known field acts";
  EXPECT_EQ(state.status_text, "发送配对已创建：KZ7Q2M，等待选择文件");
  ASSERT_EQ(state.log_lines.size(), before_log + 1);
  // JSON fields have names, so the log can give the event and the very field that was passed over.
  EXPECT_NE(state.log_lines.back().find("ROOM_CODE: hue"), std::string::npos)
      << state.log_lines.back();

  before_log = state.log_lines.size();
  // Here one line carries two facts separated by a tab, with the fields of a fact separated by
  // bars. BATCH_PROGRESS|5|newer has one word more than is known, and as words have no names the
  // log can give just their number.
  ui::handle_process_line(*window, state, "host:1",
                          "EVENT_ITEM_FACTS\tBATCH_PROGRESS|5|newer\tBATCH_PROGRESS|6");
  // Further log lines may follow, so the check reads the first one added, at the index that was
  // the size before the call.
  ASSERT_GE(state.log_lines.size(), before_log + 1);
  EXPECT_NE(state.log_lines[before_log].find("BATCH_PROGRESS: 1 field after the known ones"),
            std::string::npos)
      << state.log_lines[before_log];
}

}  // namespace
}  // namespace interpreter_test
