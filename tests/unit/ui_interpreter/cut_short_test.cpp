// A receive the desktop's end cuts short: noted on disk from its first item, recorded as cut short
// by the next start, and never noted once it is recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interpreter_fixture.h"
#include "ui/history/receive_journal.h"

namespace interpreter_test {
namespace {

class CutShort : public Interpreter {
 public:
  // A request of the receive service, accepted, its first item under way.
  void receiving(const std::string& key) {
    service_session();
    state.sessions[key] = state.sessions["lan-recv"];
    event(key, incoming(R"({"peer":"书房电脑","items":[{"name":"a.txt","size":3},)"
                        R"({"name":"b.txt","size":4}],"total_files":2,"total_bytes":7})"));
    state.sessions[key].accepted = true;
    event(key, ev::ItemStarted{"file", "a.txt"});
  }
  std::vector<fs::path> notes() const {
    std::vector<fs::path> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(state.data_dir / "receives-under-way", ignored))
      found.push_back(entry.path());
    return found;
  }
};

TEST_F(CutShort, AReceiveUnderWayIsRecordedByTheNextStart) {
  state.settings["autoAcceptRequests"] = "false";
  receiving("lan-recv:7");
  ASSERT_EQ(notes().size(), 1u);
  EXPECT_TRUE(state.history.empty()) << "the running desktop records it when it ends";

  // The desktop is gone; the next one starts from the same data folder.
  ui::AppState next = source_language_state();
  next.data_dir = state.data_dir;
  next.load_history();
  ui::record_cut_short_receives(next);
  ASSERT_EQ(next.history.size(), 1u);
  const ui::TransferRecord& record = next.history.front();
  EXPECT_FALSE(record.success);
  EXPECT_FALSE(record.cancelled);
  EXPECT_EQ(record.direction, ui::TransferDirection::Received);
  EXPECT_EQ(record.peer, "书房电脑");
  EXPECT_EQ(record.status, ui::kReceiveCutShort);
  EXPECT_EQ(record.item_names, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_TRUE(notes().empty());
  // It is in the history file, and is not recorded a second time.
  ui::AppState third = source_language_state();
  third.data_dir = state.data_dir;
  third.load_history();
  ui::record_cut_short_receives(third);
  EXPECT_EQ(third.history.size(), 1u);
}

TEST_F(CutShort, AnEndedReceiveLeavesNoNote) {
  for (const ev::Event& end :
       {ev::Event(ev::ReceiveFinished{true}), ev::Event(ev::Cancelled{ev::Cancelled::By::Sender}),
        ev::Event(ev::TransferFailed{ev::FailureKind::Connection, "lost"})}) {
    SCOPED_TRACE(ev::event_line(end));
    state.history.clear();
    state.sessions.clear();
    state.receive_tasks.clear();
    state.pending_requests.clear();
    state.peer_cancelled.clear();
    receiving("lan-recv:8");
    ASSERT_EQ(notes().size(), 1u);
    event("lan-recv:8", end);
    EXPECT_EQ(state.history.size(), 1u);
    EXPECT_TRUE(notes().empty());
  }
}

}  // namespace
}  // namespace interpreter_test
