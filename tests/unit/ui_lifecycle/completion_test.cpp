// The end of a session: final task states, the one history record, status line, toast,
// notification and archive.
#include <fstream>

#include "fixture.h"
#include "ui/tasks/task_groups.h"
#include "ui/transfers/completion.h"

namespace lifecycle_test {
namespace {

using Completion = LifecycleTest;

// One way a send can end. The four values after the name go into the state or into the finish
// call, and the rest is what must come out. An empty engine_error means the engine gave no reason,
// and an empty record_status means the record must carry the path of the one attachment instead.
struct SendCase {
  const char* name;
  bool clean_exit;
  bool cancel_requested;
  bool declined;
  const char* engine_error;
  const char* task_status;
  const char* status_text;
  const char* toast;
  bool success, cancelled, declined_flag;
  const char* record_status;
  // The notification's reason where it is not the record's.
  const char* notified_reason = nullptr;
};

// Shown by its name, not as the bytes of the case.
void PrintTo(const SendCase& c, std::ostream* out) {
  *out << c.name;
}

// Joins the shared fixture with a table row, so each row runs on a freshly set up state and leaves
// nothing for the next one.
class SendEnd : public Completion, public ::testing::WithParamInterface<SendCase> {};

// Ends one session twice and checks what is left. The outcome has to follow from the exit flag,
// the engine's error and the two conditional sets below. The deadline and the peer's entry are
// present in each row, so the success row also shows that these two alone do not turn a finished
// send into a cancelled one.
TEST_P(SendEnd, SettlesRecordsOnceAndTells) {
  const SendCase& c = GetParam();
  const std::string key = "send:a";
  ui::TransferSession session;
  session.group = key;
  session.partner = "Desk";
  session.method = ui::TransferRoute::Direct;
  session.last_error = c.engine_error;
  // The record must count these 5 bytes. The two tasks below total 5 + 7 = 12, so a record summed
  // from the task rows would fail the check on bytes.
  session.attachments.push_back(file_item(data_dir_ / "src" / "a.txt", "hello"));
  // The state gets a copy. The finish erases that copy, while the local session still supplies the
  // attachment's path for the check on the record's status.
  state.sessions[key] = session;
  // Two of five bytes are done, so the success row can show that completing a task raises its
  // count to the full 5.
  add_task(true, key, "传输中", 5).done_bytes = 2;
  // Complete before the session ends: it has to stay so even when the rest of the group fails, is
  // cancelled or is declined.
  add_task(true, key, "完成", 7);
  if (c.cancel_requested) state.cancel_requested.insert(key);
  if (c.declined) state.receiver_declined.insert(key);
  state.cancel_deadlines[key] = steady_;
  // For a cancelled session this entry goes with "receiver" as the cancelling side. In the other
  // rows the side must stay empty although the entry is there.
  state.peer_cancelled.insert(key);

  ui::finish_send_session(state, key, c.clean_exit);
  // The child's exit after the engine's batch result finds no session: nothing more is written.
  ui::finish_send_session(state, key, c.clean_exit);

  EXPECT_STREQ(ui::status_text(state.send_tasks[0].status), c.task_status);
  EXPECT_EQ(state.send_tasks[1].status, ui::TaskStatus::Complete);
  if (std::string(c.task_status) == "完成") {
    EXPECT_EQ(state.send_tasks[0].done_bytes, 5u);
  }
  // The task shows the engine's own words when there are some, otherwise the general text about a
  // process that ended unexpectedly.
  if (std::string(c.task_status) == "失败") {
    EXPECT_EQ(state.send_tasks[0].error,
              *c.engine_error ? c.engine_error : "发送失败：传输进程意外结束，未给出原因。");
  }
  EXPECT_EQ(state.status_text, c.status_text);
  EXPECT_EQ(state.toast, c.toast);
  // Stops the test here if the count is wrong, since the next line takes the first element. Two
  // finish calls must give one record.
  ASSERT_EQ(state.history.size(), 1u);
  const auto& record = state.history[0];
  EXPECT_EQ(record.direction, ui::TransferDirection::Sent);
  EXPECT_EQ(record.title, "a.txt");
  EXPECT_EQ(record.kind, "file");
  // A single file's summary is its path.
  EXPECT_EQ(record.status, *c.record_status ? c.record_status : session.attachments[0].path);
  EXPECT_EQ(record.bytes, 5u);
  EXPECT_EQ(record.target, "Desk");
  EXPECT_EQ(record.success, c.success);
  EXPECT_EQ(record.cancelled, c.cancelled);
  EXPECT_EQ(record.declined, c.declined_flag);
  EXPECT_EQ(record.cancelling_side, c.cancelled ? "receiver" : "");
  // Like the history, the notification must not be repeated by the second finish call.
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_TRUE(notifications[0].is_send);
  EXPECT_EQ(notifications[0].succeeded, c.success);
  EXPECT_EQ(notifications[0].cancelled, c.cancelled);
  EXPECT_EQ(notifications[0].declined, c.declined_flag);
  EXPECT_EQ(notifications[0].files, 1u);
  EXPECT_EQ(notifications[0].method, ui::TransferRoute::Direct);
  // A failure's reason goes with its notification: the sender learns it without the window.
  if (!c.success && !c.cancelled && !c.declined_flag)
    EXPECT_EQ(notifications[0].reason,
              QString::fromUtf8(c.notified_reason ? c.notified_reason : c.record_status));
  else
    EXPECT_FALSE(notifications[0].reason);
  // Everything filed under the key has to go. An entry left behind would be applied to a later
  // session that uses the same key.
  EXPECT_FALSE(state.sessions.contains(key));
  EXPECT_FALSE(state.cancel_requested.contains(key));
  EXPECT_FALSE(state.cancel_deadlines.contains(key));
  EXPECT_FALSE(state.peer_cancelled.contains(key));
  EXPECT_FALSE(state.receiver_declined.contains(key));
  // Checked before the lookup below, because operator[] would insert a default entry for an absent
  // key.
  ASSERT_TRUE(state.archive_due.contains(key));
  // A cancelled group is due for archiving at once, any other outcome 5 s later. The hand-moved
  // clock stands still during the call, so the times can be compared exactly.
  EXPECT_EQ(state.archive_due[key], c.cancelled ? steady_ : steady_ + 5s);
}

// The rows also fix which sign wins. An engine error makes a failure even with a clean exit, as in
// "engine_error". A cancel request or a refusal by the receiver outranks an unclean exit, so
// "cancelled" and "declined" do not end as failures. Only failure and cancellation raise a toast;
// success and refusal leave it empty.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SendEnd,
    ::testing::Values(SendCase{"success", true, false, false, "", "完成", "发送成功：Desk", "",
                               true, false, false, ""},
                      // The engine's failure as the interpreter keeps it: led by its kind.
                      SendCase{"engine_error", true, false, false,
                               "与对方设备的连接中断或超时。详情：connection lost", "失败",
                               "发送失败：Desk，原因见历史记录", "发送失败：Desk，原因见历史记录",
                               false, false, false,
                               "与对方设备的连接中断或超时。详情：connection lost"},
                      SendCase{"unclean_exit", false, false, false, "", "失败",
                               "发送失败：Desk，原因见历史记录", "发送失败：Desk，原因见历史记录",
                               false, false, false, "发送失败：传输进程意外结束，未给出原因。"},
                      SendCase{"cancelled", false, true, false, "", "已取消", "发送已取消：Desk",
                               "发送已取消：Desk", false, true, false, ""},
                      SendCase{"declined", false, false, true, "", "接收方拒绝",
                               "接收方拒绝接收：Desk", "", false, false, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers a session stopped by force with no attachments: its group is due at once, its entry in
// force_stopped is removed, and no record is made.
TEST_F(Completion, ForceStoppedSendLeavesTheListAtOnce) {
  state.sessions["send:k"].group = "send:k";
  add_task(true, "send:k", "正在取消…");
  state.cancel_requested.insert("send:k");
  state.force_stopped.insert("send:k");
  ui::finish_send_session(state, "send:k", false);
  EXPECT_EQ(state.archive_due["send:k"], steady_);
  EXPECT_FALSE(state.force_stopped.contains("send:k"));
  EXPECT_TRUE(state.history.empty()) << "a session without items records nothing";
}

// A late finish for a key that has neither a session nor tasks must still remove what was filed
// under it, yet leave no visible trace: no record, notification, archive time or new status line.
TEST_F(Completion, NeitherSessionNorTasksOnlyClearsTheSets) {
  const std::string key = "recv:gone";
  state.cancel_requested.insert(key);
  state.cancel_deadlines[key] = steady_;
  state.force_stopped.insert(key);
  state.peer_cancelled.insert(key);
  state.declined_receives.insert(key);
  state.pending_code_receives[key] = "正在验证配对码…";
  // Taken before the call, so the check compares with whatever text the state started with.
  ui::Wording status = state.status_text;
  ui::finish_receive_session(state, key, true);
  EXPECT_TRUE(state.cancel_requested.empty());
  EXPECT_TRUE(state.cancel_deadlines.empty());
  EXPECT_TRUE(state.force_stopped.empty());
  EXPECT_TRUE(state.peer_cancelled.empty());
  EXPECT_TRUE(state.declined_receives.empty());
  EXPECT_TRUE(state.pending_code_receives.empty());
  EXPECT_TRUE(state.archive_due.empty());
  EXPECT_TRUE(state.history.empty());
  EXPECT_EQ(state.status_text, status);
  EXPECT_TRUE(notifications.empty());
}

// A batch has a location only if all its files share one folder. In the second case the first and
// last file are both in "one" and only the middle one is in "two", so comparing just the ends
// would wrongly give a location.
TEST_F(Completion, SendLocationIsTheCommonFolderOnly) {
  struct Case {
    std::vector<std::string> files;
    std::string location;
  };
  std::string one = (data_dir_ / "one").string(), two = (data_dir_ / "two").string();
  for (const auto& c :
       {Case{{"one/a", "one/b", "one/c"}, one}, Case{{"one/a", "two/b", "one/c"}, ""}}) {
    // Both cases run on one state, so the earlier record must go for the count of one to hold.
    state.history.clear();
    // Creates the session anew in each round, as the finish erased the previous one. For the same
    // reason this reference must not be used after the finish call.
    ui::TransferSession& session = state.sessions["send:loc"];
    session.group = "send:loc";
    for (const auto& name : c.files)
      session.attachments.push_back(file_item(data_dir_ / name, "xy"));
    ui::finish_send_session(state, "send:loc", true);
    ASSERT_EQ(state.history.size(), 1u);
    EXPECT_EQ(state.history[0].location, c.location);
    EXPECT_EQ(state.history[0].kind, "batch");
    EXPECT_EQ(state.history[0].title, "3 个项目");
    EXPECT_EQ(state.history[0].status, "包含 3 个项目");
    // Three files of 2 bytes each, "xy", give 6.
    EXPECT_EQ(state.history[0].bytes, 6u);
  }
}

// The send list holds no files of the application's own: a finished send deletes nothing.
TEST_F(Completion, FinishingASendDeletesNoFile) {
  auto kept = file_item(data_dir_ / "kept.png", "k");
  auto image = file_item(data_dir_ / "pasted.png", "t");
  // Overrides the kind set by file_item, so the notification must count one image and one file
  // rather than two files.
  image.kind = ui::ContentKind::Image;
  state.sessions["send:t"].group = "send:t";
  state.sessions["send:t"].attachments = {kept, image};
  ui::finish_send_session(state, "send:t", true);
  EXPECT_TRUE(std::filesystem::exists(kept.path));
  EXPECT_TRUE(std::filesystem::exists(image.path));
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0].images, 1u);
  EXPECT_EQ(notifications[0].files, 1u);
}

// One way a receive can end. Here accepted matters too: it separates a transfer the user agreed to
// from a request that went away before that.
struct ReceiveCase {
  const char* name;
  bool clean_exit;
  bool cancel_requested;
  bool declined;
  bool accepted;
  const char* task_status;
  const char* status_text;
  const char* toast;
  bool notified;
  bool recorded;
};

void PrintTo(const ReceiveCase& c, std::ostream* out) {
  *out << c.name;
}

class ReceiveEnd : public Completion, public ::testing::WithParamInterface<ReceiveCase> {};

// The session's key and its group differ on purpose. The session and the cancel and decline sets
// are looked up by key, while tasks and archive times go by group, so mixing up the two would fail
// here.
TEST_P(ReceiveEnd, SettlesAndNotifiesOnlyAcceptedRequests) {
  const ReceiveCase& c = GetParam();
  const std::string key = "lan-recv:7";
  const std::string group = "lan-recv:7:g";
  ui::TransferSession& session = state.sessions[key];
  session.group = group;
  session.partner = "Laptop";
  session.accepted = c.accepted;
  session.top_level_names = {"photo.jpg"};
  // The kind announced for the name is what makes the notification count an image; the task itself
  // is given no kind.
  session.item_kinds["photo.jpg"] = "image";
  add_task(false, group, "传输中", 10).path = "photo.jpg";
  if (c.cancel_requested) state.cancel_requested.insert(key);
  if (c.declined) state.declined_receives.insert(key);

  ui::finish_receive_session(state, key, c.clean_exit);
  // The session is gone by now, so this call must add no second record or notification.
  ui::finish_receive_session(state, key, c.clean_exit);

  EXPECT_STREQ(ui::status_text(state.receive_tasks[0].status), c.task_status);
  EXPECT_EQ(state.status_text, c.status_text);
  EXPECT_EQ(state.toast, c.toast);
  ASSERT_EQ(notifications.size(), c.notified ? 1u : 0u);
  if (c.notified) {
    EXPECT_FALSE(notifications[0].is_send);
    EXPECT_FALSE(notifications[0].declined);
    EXPECT_EQ(notifications[0].images, 1u);
  }
  // A request that was not accepted leaves no history, even if it was cancelled.
  EXPECT_EQ(state.history.size(), c.recorded ? 1u : 0u);
  EXPECT_FALSE(state.sessions.contains(key));
  // Due under the group, also for a declined request.
  EXPECT_TRUE(state.archive_due.contains(group));
}

// "cancelled" and "cancelled_unaccepted" differ only in accepted: same task status, status line
// and toast, but only the accepted one is notified and recorded. In "declined" the task keeps the
// status it had.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ReceiveEnd,
    ::testing::Values(ReceiveCase{"success", true, false, false, true, "完成", "接收任务已完成", "",
                                  true, true},
                      ReceiveCase{"failure", false, false, false, true, "失败",
                                  "接收失败：传输进程意外结束，未给出原因。",
                                  "接收失败：传输进程意外结束，未给出原因。", true, true},
                      ReceiveCase{"cancelled", false, true, false, true, "已取消", "接收已取消",
                                  "接收已取消", true, true},
                      ReceiveCase{"cancelled_unaccepted", false, true, false, false, "已取消",
                                  "接收已取消", "接收已取消", false, false},
                      ReceiveCase{"declined", false, false, true, false, "传输中", "已拒绝接收请求",
                                  "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal by the receiver changes only tasks that have not ended: the waiting one becomes
// Declined, the completed and the failed one stay. It applies despite the clean exit. The session
// has no partner, so the status line ends at the colon.
TEST_F(Completion, DeclinedSendKeepsCompletedTasks) {
  state.sessions["send:d"].group = "send:d";
  add_task(true, "send:d", "完成");
  add_task(true, "send:d", "等待接收方确认");
  add_task(true, "send:d", "失败");
  state.receiver_declined.insert("send:d");
  ui::finish_send_session(state, "send:d", true);
  EXPECT_EQ(state.send_tasks[0].status, ui::TaskStatus::Complete);
  EXPECT_EQ(state.send_tasks[1].status, ui::TaskStatus::Declined);
  EXPECT_EQ(state.send_tasks[2].status, ui::TaskStatus::Failed);
  EXPECT_EQ(state.status_text, "接收方拒绝接收：");
}

// Five tasks cover one running and four ended states. Only the running one may take the new error
// and lose its speed; "earlier" must survive because it tells why that task really failed.
TEST_F(Completion, GroupFailureSparesFinishedTasksAndKeepsDetails) {
  add_task(true, "g", "完成");
  add_task(true, "g", "传输中").speed = 99;
  add_task(true, "g", "失败").error = "earlier";
  add_task(true, "g", "已取消");
  add_task(true, "g", "接收方拒绝");
  ui::set_task_group_failure(state, "g", "disk full");
  EXPECT_EQ(state.send_tasks[0].status, ui::TaskStatus::Complete);
  EXPECT_EQ(state.send_tasks[0].error, "");
  EXPECT_EQ(state.send_tasks[1].status, ui::TaskStatus::Failed);
  EXPECT_EQ(state.send_tasks[1].error, "disk full");
  EXPECT_EQ(state.send_tasks[1].speed, 0);
  EXPECT_EQ(state.send_tasks[2].error, "earlier");
  EXPECT_EQ(state.send_tasks[3].status, ui::TaskStatus::Cancelled);
  EXPECT_EQ(state.send_tasks[4].status, ui::TaskStatus::Declined);
  // All ended, one failed: scheduled, and at once since one was cancelled.
  EXPECT_EQ(state.archive_due["g"], steady_);
}

// Fails single tasks by id. The call for the completed task must be without effect on it; the one
// for the running task replaces its old error, passes the reason on to the session and clears the
// session's progress task.
TEST_F(Completion, OneReceiveTaskFails) {
  state.sessions["recv:r"].group = "recv:r";
  state.sessions["recv:r"].progress_task_id = 2;
  // The id is copied out at once, because a reference from add_task need not survive the next task
  // being added.
  uint64_t done_id = add_task(false, "recv:r", "完成").id;
  auto& running = add_task(false, "recv:r", "传输中");
  running.error = "old";
  uint64_t running_id = running.id;
  ui::mark_receive_task_failed(state, "recv:r", done_id, "ignored");
  ui::mark_receive_task_failed(state, "recv:r", running_id, "hash mismatch");
  EXPECT_EQ(state.receive_tasks[0].status, ui::TaskStatus::Complete);
  EXPECT_EQ(state.receive_tasks[1].status, ui::TaskStatus::Failed);
  EXPECT_EQ(state.receive_tasks[1].error, "hash mismatch");
  EXPECT_FALSE(state.sessions["recv:r"].progress_task_id);
  EXPECT_EQ(state.sessions["recv:r"].last_error, "hash mismatch");
  // With one task complete and the other failed, the whole group has ended and gets its archive
  // time.
  EXPECT_TRUE(state.archive_due.contains("recv:r"));
}

// A new group status reaches only tasks that have not ended. It also drops their speed and
// measured rate, so no stale figure stands beside the new status, and gives the session the
// matching activity text.
TEST_F(Completion, GroupStatusLeavesEndedTasksAndResetsRates) {
  state.sessions["send:s"].group = "send:s";
  add_task(true, "send:s", "传输中").speed = 5;
  add_task(true, "send:s", "完成");
  ui::set_task_group_status(state, "send:s", ui::TaskStatus::Cancelling);
  EXPECT_EQ(state.send_tasks[0].status, ui::TaskStatus::Cancelling);
  EXPECT_EQ(state.send_tasks[0].speed, 0);
  EXPECT_FALSE(state.send_tasks[0].throughput.has_rate());
  EXPECT_EQ(state.send_tasks[1].status, ui::TaskStatus::Complete);
  EXPECT_EQ(state.sessions["send:s"].activity_text, "正在取消…");
}

}  // namespace
}  // namespace lifecycle_test
