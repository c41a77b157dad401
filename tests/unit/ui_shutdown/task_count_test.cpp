// The count of active tasks that decides whether quitting asks first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/task_statuses.h"
#include "ui/shutdown/shutdown.h"

namespace {

ui::TransferTask numbered_task(std::string group, std::string state) {
  static uint64_t next_id = 1;
  ui::TransferTask t;
  t.id = next_id++;
  t.group = std::move(group);
  t.status = test_support::task_status(state);
  return t;
}

TEST(ActiveTaskCount, CountsUnfinishedGroupsOnEachSideAndWaitingCodeReceives) {
  struct Case {
    const char* name;
    std::vector<ui::TransferTask> send, receive;
    std::vector<std::string> code_receives;
    size_t expected;
  };
  std::vector<Case> cases = {
      {"nothing", {}, {}, {}, 0},
      {"final states only",
       {numbered_task("send:1", "完成"), numbered_task("send:2", "失败"),
        numbered_task("send:3", "已取消"), numbered_task("send:4", "接收方拒绝")},
       {numbered_task("recv:1", "失败")},
       {},
       0},
      {"one group of several running tasks",
       {numbered_task("send:1", "传输中"), numbered_task("send:1", "等待连接")},
       {},
       {},
       1},
      {"a group counts while one of its tasks runs",
       {numbered_task("send:1", "完成"), numbered_task("send:1", "正在取消…")},
       {},
       {},
       1},
      {"send and receive groups add up",
       {numbered_task("send:1", "传输中"), numbered_task("host:2", "中继发送中")},
       {numbered_task("lan-recv:7", "中继接收中"), numbered_task("lan-recv:7", "传输中"),
        numbered_task("recv:3", "失败")},
       {},
       3},
      {"the same group key on both sides counts twice",
       {numbered_task("g", "传输中")},
       {numbered_task("g", "传输中")},
       {},
       2},
      {"waiting pairing-code receives count each", {}, {}, {"recv:a", "recv:b"}, 2},
      {"everything together",
       {numbered_task("send:1", "传输中")},
       {numbered_task("recv:2", "传输中")},
       {"recv:3"},
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::AppState state;
    state.send_tasks = c.send;
    state.receive_tasks = c.receive;
    for (const auto& key : c.code_receives) state.pending_code_receives[key] = "ABCDEF";
    EXPECT_EQ(ui::active_application_task_count(state), c.expected);
  }
}

}  // namespace
