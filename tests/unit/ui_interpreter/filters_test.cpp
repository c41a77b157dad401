// Which lines are dropped before any form is tried: given-up receives, cancelled or cancelling
// transfers (their cancellation itself still counts) and declined sends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "interpreter_fixture.h"

namespace interpreter_test {
namespace {

// Tasks start at 0 bytes done, so a result of 5 means the line was applied and 0 means it was
// dropped.
const std::string kProgress = ev::event_line(ev::ItemProgress{5, 10});

class Filters : public Interpreter {
 public:
  // A session of the key with a current item task of 0 bytes done.
  ui::TransferTask& running(const std::string& key, bool sender) {
    auto& list = sender ? state.send_tasks : state.receive_tasks;
    ui::TransferTask& task = add_task(list, key, "传输中", "a.txt");
    state.sessions[key].group = key;
    state.sessions[key].progress_task_id = task.id;
    return task;
  }
  // Call running() first: the session's task id is dereferenced without a check. The task is
  // looked up by that id because a setup may have added another task of the same group to the
  // list.
  uint64_t done(const std::string& key, bool sender) {
    auto& list = sender ? state.send_tasks : state.receive_tasks;
    for (auto& task : list)
      if (task.id == *state.sessions[key].progress_task_id) return task.done_bytes;
    return 0;
  }
};

TEST_F(Filters, ProgressLinesOfStoppedTransfersAreDropped) {
  struct Case {
    const char* name;
    std::string key;
    std::function<void(Filters&, const std::string&)> setup;
    bool applied;
  };
  // A cancelled or cancelling task blocks its whole group, even from the other list, as with
  // "lan-recv:4" and a task among the sends. A failed task does not block, and neither does a
  // cancel noted for another key.
  const std::vector<Case> cases = {
      {"nothing in the way", "recv:1", [](Filters&, const std::string&) {}, true},
      {"given-up pairing-code receive", "recv:1",
       [](Filters& f, const std::string& key) { f.state.cancelled_code_receives.insert(key); },
       false},
      {"cancel under way", "send:1",
       [](Filters& f, const std::string& key) { f.state.cancel_requested.insert(key); }, false},
      {"a task of the group is cancelling", "send:1",
       [](Filters& f, const std::string& key) { f.add_task(f.state.send_tasks, key, "正在取消…"); },
       false},
      {"a task of the group is cancelled, in the other list", "lan-recv:4",
       [](Filters& f, const std::string& key) { f.add_task(f.state.send_tasks, key, "已取消"); },
       false},
      {"a task of the group failed", "send:1",
       [](Filters& f, const std::string& key) { f.add_task(f.state.send_tasks, key, "失败"); },
       true},
      {"declined send", "send:1",
       [](Filters& f, const std::string& key) { f.state.receiver_declined.insert(key); }, false},
      {"another key's cancel", "send:1",
       [](Filters& f, const std::string&) { f.state.cancel_requested.insert("send:2"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state = source_language_state();
    bool sender = c.key.starts_with("send");
    running(c.key, sender);
    // The obstacle is added after the running task and before the line, so the line meets a
    // transfer that was working until then.
    c.setup(*this, c.key);
    line(c.key, kProgress);
    EXPECT_EQ(done(c.key, sender), c.applied ? 5u : 0u);
  }
}

// Without a session the group is found from the tasks whose group begins with the key.
TEST_F(Filters, GroupOfAKeyWithoutSessionComesFromItsTasks) {
  // No session is made for "recv:9"; its group "recv:9:abc" can only be found through this task,
  // whose cancelled status then drops the room code. The same event for "recv:8", which has no
  // task, goes through and shows that the event itself would change the status.
  add_task(state.receive_tasks, "recv:9:abc", "已取消");
  state.status_text = "就绪";
  event("recv:9", ev::RoomCode{"KZ7Q2M"});
  EXPECT_EQ(state.status_text, "就绪");
  event("recv:8", ev::RoomCode{"KZ7Q2M"});
  EXPECT_EQ(state.status_text, "远程接收任务运行中，等待发送方连接");
}

// Both obstacles are set in every case, a cancelling task and a noted cancel request, so a line
// that gets through has passed both. The fourth case gets through as well but has no effect,
// because a send being cancelled ignores failures.
TEST_F(Filters, CancellationLinesPassTheCancelFilters) {
  struct Case {
    const char* name;
    std::string key;
    std::string text;
    bool handled;
  };
  using By = ev::Cancelled::By;
  using Kind = ev::FailureKind;
  const std::vector<Case> cases = {
      {"receiver's cancel on a sender", "send:1", ev::event_line(ev::Cancelled{By::Receiver}),
       true},
      {"cancel with spaces around it", "recv:1",
       "  " + ev::event_line(ev::Cancelled{By::ThisReceiver}) + "  ", true},
      {"engine failure of the sender's cancel", "recv:1",
       ev::event_line(ev::TransferFailed{Kind::CancelledBySender, "receive: closed"}), true},
      {"passes, yet a cancelling send's failure changes nothing", "send:1",
       ev::event_line(ev::TransferFailed{Kind::CancelledBySender, "closed", "", false}), false},
      {"the phrase inside a file name", "recv:1",
       ev::event_line(ev::ItemSaved{"file", "transfer cancelled by sender.txt", "/d/x.txt"}),
       false},
      {"the human line", "recv:1", "TRANSFER_CANCELLED", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state = source_language_state();
    state.sessions[c.key].group = c.key;
    add_task(c.key.starts_with("send") ? state.send_tasks : state.receive_tasks, c.key,
             "正在取消…");
    state.cancel_requested.insert(c.key);
    // A change from this text is the only sign of handling that is checked, so the cases work for
    // any message the interpreter chooses.
    state.status_text = "就绪";
    line(c.key, c.text);
    EXPECT_EQ(state.status_text != "就绪", c.handled) << state.status_text;
  }
}

// These two states are stricter than a cancel under way: even the cancel events that pass in the
// test above are dropped. The sets are checked too, since an event could leave a mark there
// without touching the status.
TEST_F(Filters, NothingPassesAGivenUpReceiveOrADeclinedSend) {
  state.cancelled_code_receives.insert("recv:1");
  state.receiver_declined.insert("send:1");
  state.status_text = "就绪";
  event("recv:1", ev::Cancelled{ev::Cancelled::By::ThisReceiver});
  event("send:1", ev::Cancelled{ev::Cancelled::By::Receiver});
  EXPECT_EQ(state.status_text, "就绪");
  EXPECT_TRUE(state.peer_cancelled.empty());
  EXPECT_FALSE(state.cancel_requested.contains("recv:1"));
}

}  // namespace
}  // namespace interpreter_test
