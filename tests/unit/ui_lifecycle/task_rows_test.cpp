// The small operations over task rows: item names, activity texts, card expansion and the group
// of a process.
#include "ui/tasks/task_rows.h"
#include "fixture.h"
#include "ui/tasks/task_groups.h"

namespace lifecycle_test {
namespace {

using TaskRows = LifecycleTest;

TEST(TaskItemName, ByKindAndPath) {
  using K = ui::ContentKind;
  struct Case {
    ui::ContentKind kind;
    const char* path;
    std::string name;
  };
  // Text and Image take a fixed label and ignore the path. Other kinds take the last named
  // component, so a trailing slash or "/." is skipped: "a/b/." gives "b". A path without such a
  // component, like "/" or "a/..", comes back whole, and the invalid byte \xff turns into U+FFFD.
  for (const auto& c :
       {Case{K::Text, "/tmp/a.txt", "文本消息"}, Case{K::Image, "x.png", "剪贴板图片"},
        Case{K::File, "/home/u/report.pdf", "report.pdf"},
        Case{K::Folder, "/home/u/photos/", "photos"}, Case{K::File, "a/b/.", "b"},
        Case{K::File, "/", "/"}, Case{K::File, "", ""}, Case{K::File, "a/..", "a/.."},
        Case{K::File, "dir/\xff.bin", "\xEF\xBF\xBD.bin"}})
    EXPECT_EQ(ui::task_item_name(c.kind, c.path), c.name) << c.path;
}

TEST(TaskExpansion, AtMostOneCardPerDirection) {
  std::unordered_set<std::string> expanded;
  ui::toggle_task_expansion(expanded, "a");
  // Opening "b" closes "a", because the set never keeps two cards; toggling the open card again
  // empties it.
  ui::toggle_task_expansion(expanded, "b");
  EXPECT_EQ(expanded, (std::unordered_set<std::string>{"b"}));
  ui::toggle_task_expansion(expanded, "b");
  EXPECT_TRUE(expanded.empty());
}

// Sessions are matched by their group field, not by their key: two keys share "g" here, and the
// third session must stay untouched.
TEST_F(TaskRows, ActivityTextReachesEverySessionOfTheGroup) {
  state.sessions["lan-recv:1"].group = "g";
  state.sessions["lan-recv:2"].group = "g";
  state.sessions["send:x"].group = "send:x";
  ui::set_transfer_activity_status(state, "g", "正在接收");
  EXPECT_EQ(state.sessions["lan-recv:1"].activity_text, "正在接收");
  EXPECT_EQ(state.sessions["lan-recv:2"].activity_text, "正在接收");
  EXPECT_EQ(state.sessions["send:x"].activity_text, "");
}

// No session has the key "send:p", so the group "send:p:1" has to come from the task row. The
// session "other" is then reached through that group.
TEST_F(TaskRows, ActivityOfAProcessUsesItsGroupAndLeavesTasksAlone) {
  add_task(true, "send:p:1", "传输中");
  state.sessions["other"].group = "send:p:1";
  state.status_text = "正在发送";
  ui::update_transfer_activity_status(state, "send:p");
  EXPECT_EQ(state.sessions["other"].activity_text, "正在发送");
  EXPECT_EQ(state.send_tasks[0].status, ui::TaskStatus::Transferring);
}

// The latest start wins, and on a tie the later row: b and c both start at 30, so c is chosen.
// "recv:kk:d" starts at 99 but belongs to another process, since the key must be followed by a
// colon.
TEST_F(TaskRows, GroupOfAProcessIsTheNewestTasks) {
  add_task(false, "recv:k:a", "完成").started_at_ms = 10;
  add_task(false, "recv:k:b", "完成").started_at_ms = 30;
  add_task(false, "recv:k:c", "完成").started_at_ms = 30;
  add_task(false, "recv:kk:d", "完成").started_at_ms = 99;
  add_task(false, "recv:k:e", "完成").started_at_ms = 20;
  EXPECT_EQ(ui::task_group_for_process(state, "recv:k", false), "recv:k:c");
  EXPECT_EQ(ui::task_group_for_process(state, "recv:k", true), std::nullopt);
  // A session stored under the process key decides before any task does, even though its group
  // "recv:k:a" has the oldest start.
  state.sessions["recv:k"].group = "recv:k:a";
  EXPECT_EQ(ui::task_group_for_process(state, "recv:k", false), "recv:k:a");
}

}  // namespace
}  // namespace lifecycle_test
