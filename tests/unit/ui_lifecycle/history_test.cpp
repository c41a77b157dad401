// The two history recorders the session ends use: a task group's record and a receive session's,
// each written once.
#include "fixture.h"
#include "ui/history/recorders.h"
#include "ui/transfers/completion.h"

namespace lifecycle_test {
namespace {

using History = LifecycleTest;

// The record's status is a one-line preview cut at 180 characters. Line breaks become spaces, so
// the first two lines take 23 characters and 157 of the 300 x's fit. The size and the stored item
// still cover the whole text.
TEST_F(History, TextSendIsSummedUpOnOneLine) {
  std::string text = "first line\nsecond line\n" + std::string(300, 'x');
  ui::Attachment item;
  item.path = "memory://text-1";
  item.kind = ui::ContentKind::Text;
  item.payload = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
  state.sessions["send:t"].group = "send:t";
  state.sessions["send:t"].attachments = {item};
  ui::finish_send_session(state, "send:t", true);
  ASSERT_EQ(state.history.size(), 1u);
  const auto& record = state.history[0];
  EXPECT_EQ(record.title, "文本消息");
  EXPECT_EQ(record.kind, "text");
  EXPECT_EQ(record.status, "first line second line " + std::string(180 - 23, 'x'));
  EXPECT_EQ(record.bytes, text.size());
  ASSERT_EQ(record.items.size(), 1u);
  EXPECT_EQ(record.items[0].text, text);
  EXPECT_EQ(record.items[0].path, "");
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_TRUE(notifications[0].has_text_item);
  EXPECT_EQ(notifications[0].text_bytes, text.size());
}

// Writing the record also settles the rows: the running one becomes Cancelled, and the failed one,
// which had no reason, takes the message as its error. Bytes are the rows' totals whatever their
// state, 10 + 20 + 30 = 60.
TEST_F(History, GroupRecordSettlesUnfinishedRows) {
  add_task(true, "g", "完成", 10).location = "/data/a.txt";
  add_task(true, "g", "传输中", 20).location = "/data/b.txt";
  add_task(true, "g", "失败", 30).location = "/data/c.txt";
  ui::append_task_group_history(state, "g", true, false, true, false, true, "已取消");
  EXPECT_EQ(state.send_tasks[1].status, ui::TaskStatus::Cancelled);
  EXPECT_EQ(state.send_tasks[2].error, "已取消");
  ASSERT_EQ(state.history.size(), 1u);
  const auto& record = state.history[0];
  EXPECT_EQ(record.title, "3 个项目");
  EXPECT_EQ(record.kind, "batch");
  EXPECT_EQ(record.status, "已取消") << "one item was done: the message, not the no-item text";
  EXPECT_EQ(record.location, "/data");
  EXPECT_EQ(record.bytes, 60u);
  EXPECT_EQ(record.cancelling_side, "receiver") << "a send ended by its peer";
}

// The names and total of the request decide the record, not the task rows. Only "a.txt" has a row,
// of 5 bytes, yet both names become items and the bytes are the announced 8. Repeating the call
// adds nothing.
TEST_F(History, ReceiveSessionIsRecordedOnce) {
  state.settings["recvOut"] = "/downloads";
  auto& session = state.sessions["lan-recv:2"];
  session.group = "lan-recv:2:g";
  session.accepted = true;
  session.partner = "Phone";
  session.top_level_names = {"a.txt", "b.txt"};
  session.total_bytes = 8;
  add_task(false, "lan-recv:2:g", "完成", 5).path = "a.txt";
  ui::append_receive_history(state, "lan-recv:2", true, false);
  ui::append_receive_history(state, "lan-recv:2", true, false);
  ASSERT_EQ(state.history.size(), 1u);
  const auto& record = state.history[0];
  EXPECT_EQ(record.direction, ui::TransferDirection::Received);
  EXPECT_EQ(record.title, "2 个项目");
  EXPECT_EQ(record.status, "包含 2 个项目");
  EXPECT_EQ(record.location, "/downloads");
  EXPECT_EQ(record.bytes, 8u);
  ASSERT_EQ(record.items.size(), 2u);
  EXPECT_EQ(record.items[1].path, "/downloads/b.txt");
  EXPECT_TRUE(record.success);
}

// A received folder's record holds the folder's bytes once, whatever rows of the files inside it
// the task list still holds beside the folder's own row.
TEST_F(History, AReceivedFolderIsRecordedWithItsBytesOnce) {
  struct Case {
    std::string name;
    uint64_t announced;  // the request's total; 0 when it gave none
    size_t file_rows;
  };
  // The folder's 3,000,000 and the note's 1,000 bytes make 3,001,000 in each case. Adding the rows
  // inside the folder would give 6,001,000, 3,296,000 and 3,431,000. In the last case no total was
  // announced, so the right sum has to come from the top-level rows alone.
  for (const Case& c : std::vector<Case>{{"all file rows kept", 3'001'000, 3000},
                                         {"some file rows kept", 3'001'000, 295},
                                         {"no total announced", 0, 430}}) {
    SCOPED_TRACE(c.name);
    state.history.clear();
    state.receive_tasks.clear();
    auto& session = state.sessions["lan-recv:3"];
    // Starts each case with a blank session, so nothing noted by the previous recording can
    // suppress this one.
    session = {};
    session.group = "lan-recv:3:g";
    session.accepted = true;
    session.top_level_names = {"photos", "note.txt"};
    session.total_bytes = c.announced;
    // The reference is used up before the next task is added, since adding one may invalidate it.
    ui::TransferTask& folder = add_task(false, "lan-recv:3:g", "完成", 3'000'000);
    folder.path = "photos";
    folder.kind = ui::ContentKind::Folder;
    add_task(false, "lan-recv:3:g", "完成", 1000).path = "note.txt";
    for (size_t i = 0; i < c.file_rows; ++i)
      add_task(false, "lan-recv:3:g", "完成", 1000).path = "photos/" + std::to_string(i) + ".bin";
    ui::append_receive_history(state, "lan-recv:3", true, false);
    ASSERT_EQ(state.history.size(), 1u);
    EXPECT_EQ(state.history[0].bytes, 3'001'000u);
  }
}

// Without names there is nothing to list, so a success leaves no record. A failure or cancellation
// is still recorded under a general title, with the reason as its status.
TEST_F(History, ReceiveWithoutNamesRecordsOnlyItsFailure) {
  struct Case {
    bool success, cancelled;
    bool recorded;
    std::string status;
  };
  for (const auto& c :
       {Case{false, false, true, "接收失败：传输进程意外结束，未给出原因。"},
        Case{false, true, true, "已取消，未完成任何项目"}, Case{true, false, false, ""}}) {
    state.history.clear();
    auto& session = state.sessions["recv:n"];
    // Clears what the previous case left in the session, because recording happens once per
    // session.
    session = {};
    session.group = "recv:n";
    session.accepted = true;
    ui::append_receive_history(state, "recv:n", c.success, c.cancelled);
    ASSERT_EQ(state.history.size(), c.recorded ? 1u : 0u);
    if (c.recorded) {
      EXPECT_EQ(state.history[0].title, "接收任务");
      EXPECT_EQ(state.history[0].status, c.status);
    }
  }
}

}  // namespace
}  // namespace lifecycle_test
