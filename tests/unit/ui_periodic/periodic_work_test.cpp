// The bookkeeping after each tick's events, with real children for the cancel deadlines and the
// reaping, and clocks standing exactly on the boundaries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "fixture.h"
#include "support/task_statuses.h"
#include "ui/children/spawn.h"
#include "ui/dispatch/poll_events.h"
#include "ui/transfers/process_control.h"

namespace periodic_test {
namespace {

// A decision carries the instant it was made, from which its wait is counted; an undecided request
// has none and so nothing to count from.
ui::PendingRequest pending(std::string key, uint8_t decision, std::optional<ui::Instant> at) {
  ui::PendingRequest request;
  request.session_key = std::move(key);
  request.decision = decision;
  request.decided_at = at;
  return request;
}

// The default status is an unfinished one, so a task made without naming a status counts as a
// running transfer.
ui::TransferTask task(uint64_t id, std::string group, std::string state = "传输中") {
  ui::TransferTask t;
  t.id = id;
  t.group = std::move(group);
  t.status = test_support::task_status(state);
  return t;
}

// Without a ticket the device is a pairing-code card, which the silence limit does not touch.
ui::PeerDevice peer(std::string id, std::optional<std::string> ticket, uint64_t last_seen) {
  ui::PeerDevice device;
  device.device_id = std::move(id);
  device.ticket = std::move(ticket);
  device.last_seen_ms = last_seen;
  return device;
}

ui::TransferSession session(std::string key) {
  ui::TransferSession s;
  s.group = std::move(key);
  return s;
}

using PeriodicWork = DispatcherTest;

// All tasks here are unfinished, so age alone decides which ones go. Each id equals the task's
// place in the list, which makes the first id left the number dropped: 450 receives keep 200, the
// ids 250 to 449.
TEST_F(PeriodicWork, EachTaskListKeepsItsNewest200) {
  struct Case {
    size_t sends, receives;
  };
  // The lists are bounded separately: with 200 sends and 201 receives only the receive list loses
  // a task, the one with id 0.
  for (auto [sends, receives] : {Case{201, 0}, Case{200, 201}, Case{0, 450}, Case{3, 3}}) {
    state.send_tasks.clear();
    state.receive_tasks.clear();
    for (size_t i = 0; i < sends; ++i)
      state.send_tasks.push_back(task(i, "send:" + std::to_string(i)));
    for (size_t i = 0; i < receives; ++i)
      state.receive_tasks.push_back(task(i, "recv:" + std::to_string(i)));
    ui::run_periodic_work(*window, state);
    auto kept = [](size_t n) { return std::min<size_t>(n, 200); };
    ASSERT_EQ(state.send_tasks.size(), kept(sends)) << sends;
    ASSERT_EQ(state.receive_tasks.size(), kept(receives)) << receives;
    if (sends) {
      EXPECT_EQ(state.send_tasks.front().id, sends - kept(sends));
      EXPECT_EQ(state.send_tasks.back().id, sends - 1);
    }
    if (receives) {
      EXPECT_EQ(state.receive_tasks.front().id, receives - kept(receives));
    }
  }
}

// The limit is exclusive: a device silent for exactly 35,000 ms stays and goes one millisecond
// later. Dropping the selected device must also clear the selection, or it would name a device no
// longer in the list.
TEST_F(PeriodicWork, LanDevicesWithATicketExpireAfter35SecondsOfSilence) {
  struct Case {
    const char* name;
    std::optional<std::string> ticket;
    uint64_t last_seen;
    bool stays;
  };
  // The times are unsigned, so a plain "now minus last seen" would wrap to a huge silence for the
  // device seen 60,000 ms in the future and drop it. The card without a ticket stays although it
  // was last seen at 0.
  const std::vector<Case> cases = {
      {"exactly 35,000 ms", "kn1.t", wall_ms() - 35'000, true},
      {"35,001 ms", "kn1.t", wall_ms() - 35'001, false},
      {"seen in the future", "kn1.t", wall_ms() + 60'000, true},
      {"pairing-code card seen long ago", std::nullopt, 0, true},
  };
  for (const auto& c : cases) {
    state.lan_peers.clear();
    state.lan_peers["dev"] = peer("dev", c.ticket, c.last_seen);
    // A second device seen just now shows that the expiry takes only the silent one and that the
    // selection does not move on to a remaining device.
    state.lan_peers["other"] = peer("other", "kn1.o", wall_ms());
    state.selected_device = "dev";
    ui::run_periodic_work(*window, state);
    EXPECT_EQ(state.lan_peers.contains("dev"), c.stays) << c.name;
    EXPECT_EQ(state.selected_device, c.stays ? "dev" : "") << c.name;
    EXPECT_TRUE(state.lan_peers.contains("other")) << c.name;
  }
}

// A decision has 20 seconds to be confirmed, and the limit itself counts as over: at 19.9 s all
// three requests remain, at exactly 20 s the two decided ones go. What else happens depends on
// whether the request has a session.
TEST_F(PeriodicWork, AnUnconfirmedDecisionIsGivenUpAfter20Seconds) {
  const std::string notice = "接收服务未确认操作，这次接收已取消，请重试。";
  state.sessions["lan-recv:7"] = session("lan-recv:7");
  state.receive_tasks.push_back(task(7, "lan-recv:7"));
  // With exec the sleep takes the shell's place under the same pid, so stopping the child reaches
  // the sleep itself and leaves no process behind.
  state.processes["recv:3"] = start_shell("exec sleep 30");
  // The receive service reads the cancel of its request.
  state.processes["lan-recv"] = start_shell("exec cat > /dev/null");
  // One accepted request with a session, one declined without a session but with a child, and one
  // undecided that has no decision time and must outlive the limit.
  state.pending_requests = {
      pending("lan-recv:7", ui::PendingRequest::kAccepted, start()),
      pending("recv:3", ui::PendingRequest::kDeclined, start()),
      pending("lan-recv:9", ui::PendingRequest::kUndecided, std::nullopt),
  };

  advance(19'900ms);
  ui::run_periodic_work(*window, state);
  EXPECT_EQ(state.pending_requests.size(), 3u);
  EXPECT_EQ(state.notice, "");

  advance(100ms);
  ui::run_periodic_work(*window, state);
  ASSERT_EQ(state.pending_requests.size(), 1u);
  EXPECT_EQ(state.pending_requests[0].session_key, "lan-recv:9");
  EXPECT_EQ(state.notice, notice);
  // The request with a session is cancelled as the user's cancel would.
  EXPECT_TRUE(state.cancel_requested.contains("lan-recv:7"));
  EXPECT_EQ(state.receive_tasks[0].status, ui::TaskStatus::Cancelling);
  // The one without a session has its child stopped.
  EXPECT_TRUE(ends_soon(state.processes.at("recv:3").child));
  // A child ended by a signal has no exit code of its own and is reported as -1. The status was
  // already collected by ends_soon, so it has to be remembered for this second query.
  EXPECT_EQ(state.processes.at("recv:3").child.try_exit_code(), -1);
}

// A cancelled child that ignores "CANCEL" is killed when its deadline comes and reaped at once.
TEST_F(PeriodicWork, ACancelledChildThatDoesNotEndIsKilledAtItsDeadlineAndReaped) {
  // The sending kinds, send and host, get 10 s to end after a cancel; the receiving kinds, recv
  // and lan-recv, get 5 s. The limit text is the same number as it appears in the log line.
  struct Case {
    std::string key;
    std::chrono::milliseconds deadline;
    std::string limit;
  };
  const std::vector<Case> cases = {
      {"send:1", 10s, "10"}, {"host:2", 10s, "10"}, {"recv:3", 5s, "5"}, {"lan-recv", 5s, "5"}};
  for (const auto& c : cases) {
    // Every case starts from the same instant with an empty log, so that a line logged for an
    // earlier key cannot satisfy a later check.
    steady_ = start_;
    state.log_lines.clear();
    // The sleep never reads its input, so the cancel sent to it has no effect and only the
    // deadline can end it.
    state.processes[c.key] = start_shell("exec sleep 30");
    state.send_tasks.push_back(task(1, c.key));
    ui::cancel_transfer_task(state, c.key);
    ASSERT_TRUE(state.cancel_deadlines.contains(c.key)) << c.key;

    advance(c.deadline - 1ms);
    ui::run_periodic_work(*window, state);
    ASSERT_TRUE(state.processes.contains(c.key)) << c.key;
    // No exit code means still running: at 9,999 ms of 10 s, or 4,999 ms of 5 s, nothing may have
    // been forced yet.
    EXPECT_EQ(state.processes.at(c.key).child.try_exit_code(), std::nullopt) << c.key;
    EXPECT_FALSE(state.force_stopped.contains(c.key)) << c.key;

    // A single tick has to kill the child, collect its status and remove its entries. The test
    // never marks the output as closed, so a forced stop must not wait for that as an ordinary end
    // does.
    advance(1ms);
    ui::run_periodic_work(*window, state);
    EXPECT_FALSE(state.processes.contains(c.key)) << c.key;
    EXPECT_FALSE(state.cancel_deadlines.contains(c.key)) << c.key;
    EXPECT_FALSE(state.closed_outputs.contains(c.key)) << c.key;
    EXPECT_TRUE(
        logged("取消请求等待 " + c.limit + " 秒仍未完成，已强制结束并归档传输任务：" + c.key))
        << c.key;
    EXPECT_TRUE(logged("--- " + c.key + " 子进程已退出（-1）---")) << c.key;
  }
}

// Both deadlines are due at once, since the clock still stands at the start. A due deadline kills
// only when a cancel was requested and a child is there; with either missing, the entry goes and a
// running child is left alone.
TEST_F(PeriodicWork, ADeadlineWithoutACancelOrAChildIsOnlyDropped) {
  state.processes["send:5"] = start_shell("exec sleep 30");
  state.cancel_deadlines["send:5"] = start();  // no cancel requested
  state.cancel_requested.insert("recv:6");
  state.cancel_deadlines["recv:6"] = start();  // no child
  ui::run_periodic_work(*window, state);
  EXPECT_TRUE(state.cancel_deadlines.empty());
  EXPECT_TRUE(state.force_stopped.empty());
  EXPECT_EQ(state.processes.at("send:5").child.try_exit_code(), std::nullopt);
  // The child was rightly spared by the tick, so the test ends it itself.
  state.processes.at("send:5").child.kill();
}

// A process that is not this desktop's child can be killed but not waited for: the stop counts as
// failed and is tried again a second later.
TEST_F(PeriodicWork, AForcedStopThatCannotWaitIsRetriedEverySecond) {
  ui::SpawnRequest request;
  request.program = "/bin/sh";
  // The shell starts the sleep in the background, prints its pid and exits. The sleep's output is
  // redirected so that it does not hold the pipe open.
  request.args = {"-c", "sleep 30 >/dev/null 2>&1 & echo $!"};
  auto spawned = ui::spawn_child(request);
  ASSERT_TRUE(spawned);
  // One byte less than the buffer is read, so the zeroed last byte always ends the string that
  // stoi parses.
  char buf[32] = {};
  ASSERT_GT(read(spawned->stdout_fd.get(), buf, sizeof buf - 1), 0);
  ui::ChildProcess shell(spawned->pid);
  // Once the shell is gone the sleep belongs to another parent. It can still be signalled by its
  // pid, but waiting for it from this process fails.
  ASSERT_TRUE(ends_soon(shell));
  pid_t grandchild = std::stoi(buf);

  // Reading the key creates the entry, which then holds the foreign pid as if it were a child of
  // the desktop.
  state.processes["send:8"].child = ui::ChildProcess(grandchild);
  state.cancel_requested.insert("send:8");
  state.cancel_deadlines["send:8"] = start();
  ui::run_periodic_work(*window, state);
  // The clock has not moved, so the next try stands exactly one second after the start. Until a
  // stop succeeds, the process entry stays and the key is not recorded as force-stopped, so that
  // the next try still finds its target.
  EXPECT_EQ(state.cancel_deadlines.at("send:8"), start() + 1s);
  EXPECT_TRUE(logged("强制结束取消任务失败，将重试：send:8"));
  EXPECT_FALSE(state.force_stopped.contains("send:8"));
  EXPECT_TRUE(state.processes.contains("send:8"));
}

// Each child meets one of the two conditions: send:1 has exited with its output still open, send:2
// has closed its output but runs on. The clock stands still, so the short wait after which an
// exited child is removed anyway cannot end here.
TEST_F(PeriodicWork, AChildIsReapedOnlyOnceItsOutputClosedAndItExited) {
  state.processes["send:1"] = ended_child(0);
  state.sessions["send:1"] = session("send:1");
  state.processes["send:2"] = start_shell("exec sleep 30");
  state.closed_outputs.insert("send:2");

  ui::run_periodic_work(*window, state);
  EXPECT_TRUE(state.processes.contains("send:1"));  // exited, output not reported closed
  EXPECT_TRUE(state.sessions.contains("send:1"));
  EXPECT_TRUE(state.processes.contains("send:2"));  // output closed, still running

  // The missing condition is added together with a code receive and a request under the same key,
  // so one tick has to clear everything that refers to the ended child.
  state.closed_outputs.insert("send:1");
  state.pending_code_receives["send:1"] = "ROOM";
  state.pending_requests.push_back(pending("send:1", ui::PendingRequest::kUndecided, std::nullopt));
  ui::run_periodic_work(*window, state);
  EXPECT_FALSE(state.processes.contains("send:1"));
  EXPECT_FALSE(state.closed_outputs.contains("send:1"));
  EXPECT_FALSE(state.sessions.contains("send:1"));
  EXPECT_TRUE(state.pending_code_receives.empty());
  EXPECT_TRUE(state.pending_requests.empty());
  EXPECT_TRUE(logged("--- send:1 子进程已退出（0）---"));
  EXPECT_TRUE(state.processes.contains("send:2"));
  state.processes.at("send:2").child.kill();
}

// A host's end does two separate things: it sets the status text from the session, and it asks for
// a new room when the code was already taken. In each case all entries under the host's key must
// be gone afterwards, as the next case uses the same key again.
TEST_F(PeriodicWork, AnEndedRoomHostSetsItsStatusAndMayCreateTheRoomAgain) {
  struct Case {
    const char* name;
    int code;
    bool taken;
    std::optional<uint8_t> attempt;
    bool with_session, transfer_begun, room_closed;
    std::optional<std::string> error;
    std::string status;
    // The attempt number expected to be handed to the recreate callback; empty when it must not be
    // called.
    std::optional<uint8_t> recreated;
  };
  const std::string failed = "创建发送配对失败，未给出原因。", closed = "发送配对已关闭";
  // A taken code is tried again with the next attempt number up to 5, so attempt 4 leads to 5 and
  // attempt 5 to none. Without a session the status text stays as it was, yet the room is still
  // recreated. A closing room outranks its error text, and once a transfer has begun even a taken
  // code brings no new room.
  const std::vector<Case> cases = {
      {"taken at attempt 4", 1, true, 4, true, false, false, {}, failed, 5},
      {"taken at attempt 5", 1, true, 5, true, false, false, {}, failed, {}},
      {"taken without a session", 1, true, 2, false, false, false, {}, "就绪", 3},
      {"not taken", 1, false, 1, true, false, false, {}, failed, {}},
      {"room closed", 1, false, {}, true, false, true, "ignored", closed, {}},
      {"error text", 1, false, {}, true, false, false, "房间已过期", "房间已过期", {}},
      {"clean exit", 0, false, {}, true, false, false, {}, closed, {}},
      {"transfer begun", 1, true, 1, true, true, false, {}, "发送失败：，原因见历史记录", {}},
  };
  for (const auto& c : cases) {
    auto& s = state;
    s.status_text = "就绪";
    // Declared anew in every round, so that a call made in an earlier case cannot pass for one in
    // this case.
    std::optional<uint8_t> recreated;
    s.recreate_send_room = [&](ui::AppState&, uint8_t attempt) { recreated = attempt; };
    const std::string key = "host:1";
    s.processes[key] = ended_child(c.code);
    s.closed_outputs.insert(key);
    if (c.taken) s.room_code_taken.insert(key);
    if (c.attempt) s.room_code_attempts[key] = *c.attempt;
    s.claimed_rooms.insert(key);
    s.room_expiry[key] = start();
    if (c.with_session) {
      auto room = session(key);
      room.plan_sent = c.transfer_begun;
      room.closing = c.room_closed;
      if (c.error) room.last_error = ui::Wording::sentence(*c.error);
      s.sessions[key] = room;
    }
    // The card has no ticket, so the silence limit cannot remove it although it was last seen at
    // 0. It can only leave through its link to the ended host, and the selection with it.
    auto card = peer("card-1", std::nullopt, 0);
    card.room_process_key = key;
    s.lan_peers["card-1"] = card;
    s.selected_device = "card-1";

    ui::run_periodic_work(*window, s);
    EXPECT_FALSE(s.processes.contains(key)) << c.name;
    EXPECT_EQ(s.status_text, c.status) << c.name;
    EXPECT_EQ(recreated, c.recreated) << c.name;
    EXPECT_FALSE(s.sessions.contains(key)) << c.name;
    EXPECT_TRUE(s.lan_peers.empty()) << c.name;
    EXPECT_EQ(s.selected_device, "") << c.name;
    EXPECT_TRUE(s.room_code_taken.empty() && s.room_code_attempts.empty() &&
                s.claimed_rooms.empty() && s.room_expiry.empty())
        << c.name;
  }
}

// Both rounds clear the same state; the plan decides only the status text. A planned stop reports
// reconnecting, an unplanned one reports an unexpected stop, and in both the device goes offline
// and its ticket is no longer announced.
TEST_F(PeriodicWork, AnEndedReceiveServiceEndsItsRequestsAndTellsWhetherItWasPlanned) {
  for (bool planned : {true, false}) {
    state.receive_restart_after_stop = planned;
    state.remote_online = true;
    {
      // The announcement record has its own mutex. The block releases it before the tick runs, so
      // the tick is free to change the record.
      std::lock_guard lock(state.lan_discovery.record->mutex);
      state.lan_discovery.record->value.ticket = "kn1.own";
    }
    state.processes["lan-recv"] = ended_child(planned ? 0 : 1);
    state.closed_outputs.insert("lan-recv");
    auto started = session("lan-recv:1");
    started.accepted = true;
    state.sessions["lan-recv:1"] = started;
    state.sessions["lan-recv:2"] = session("lan-recv:2");
    auto own = session("lan-recv");
    own.idle = true;
    own.group.clear();
    state.sessions["lan-recv"] = own;
    state.cancel_requested.insert("lan-recv");
    state.force_stopped.insert("lan-recv");
    // Requests belong to the service by their "lan-recv" key, whether decided or not. The one of
    // recv:4 comes from another child and must survive.
    state.pending_requests = {pending("lan-recv:1", ui::PendingRequest::kUndecided, std::nullopt),
                              pending("lan-recv:2", ui::PendingRequest::kAccepted, start()),
                              pending("recv:4", ui::PendingRequest::kUndecided, std::nullopt)};

    ui::run_periodic_work(*window, state);
    EXPECT_EQ(state.status_text, planned ? "正在重新连接身份码服务。"
                                         : "身份码接收服务意外停止，稍后将自动重新启动。");
    EXPECT_FALSE(state.remote_online);
    EXPECT_EQ(state.lan_discovery.announcement().ticket, std::nullopt);
    EXPECT_TRUE(state.sessions.empty());
    ASSERT_EQ(state.pending_requests.size(), 1u);
    EXPECT_EQ(state.pending_requests[0].session_key, "recv:4");
    // A closed session without a task group ends quietly and leaves no cancel behind.
    EXPECT_FALSE(state.cancel_requested.contains("lan-recv"));
    EXPECT_FALSE(state.force_stopped.contains("lan-recv"));
  }
}

// The toast lasts 4 seconds and is gone at exactly 4,000 ms. No event is queued, so the periodic
// work alone has to notice it.
TEST_F(PeriodicWork, AnExpiredToastDisappearsWithoutAnyEvent) {
  ui::show_toast(state, "已复制");
  advance(3999ms);
  ui::run_periodic_work(*window, state);
  EXPECT_EQ(state.toast, "已复制");
  advance(1ms);
  ui::run_periodic_work(*window, state);
  EXPECT_EQ(state.toast, "");
  EXPECT_EQ(state.toast_until, std::nullopt);
}

TEST_F(PeriodicWork, FinishedGroupsLeaveBothListsWhenTheirArchiveIsDue) {
  // The group send:1 is spread over both lists and holds a finished and a failed task, so the
  // archive must remove by group, not by list or result. Task 5 is finished as well but stays,
  // because its group has no archive time.
  state.send_tasks = {task(1, "send:1", "完成"), task(2, "send:2", "完成"),
                      task(3, "send:1", "失败")};
  state.receive_tasks = {task(4, "send:1", "完成"), task(5, "recv:3", "完成")};
  state.archive_due["send:1"] = start() + 5s;
  // Due one millisecond after the tick at 5 s, so this group must keep its task, its archive time
  // and its finished mark.
  state.archive_due["send:2"] = start() + 5001ms;
  state.finished_send_groups = {"send:1", "send:2"};
  state.finished_receive_groups = {"send:1"};

  advance(5s);
  ui::run_periodic_work(*window, state);
  ASSERT_EQ(state.send_tasks.size(), 1u);
  EXPECT_EQ(state.send_tasks[0].id, 2u);
  ASSERT_EQ(state.receive_tasks.size(), 1u);
  EXPECT_EQ(state.receive_tasks[0].id, 5u);
  EXPECT_FALSE(state.archive_due.contains("send:1"));
  EXPECT_TRUE(state.archive_due.contains("send:2"));
  EXPECT_EQ(state.finished_send_groups, std::unordered_set<std::string>{"send:2"});
  EXPECT_TRUE(state.finished_receive_groups.empty());
}

}  // namespace
}  // namespace periodic_test
