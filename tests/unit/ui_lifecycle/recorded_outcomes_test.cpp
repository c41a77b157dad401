// What a finished transfer leaves behind for the user: the record's connection, code, pictures,
// counts and titles, the announced names of a cancelled receive, and a refused batch's items back
// in the send list.
#include <fstream>

#include "core/memory_payload.h"
#include "fixture.h"
#include "support/files_and_tickets.h"
#include "ui/history/history_details.h"
#include "ui/history/history_file.h"
#include "ui/history/recorders.h"
#include "ui/transfers/completion.h"

namespace lifecycle_test {
namespace {

namespace fs = std::filesystem;
using Recorded = LifecycleTest;

// A send is recorded under the label it was addressed to, which is what a retry looks up, and
// with the receiver's own name once the receiver gave it.
TEST_F(Recorded, SendKeepsItsConnectionCodeTargetAndPeer) {
  struct Case {
    std::string key, label, connected, code;
    ui::TransferRoute method;
    std::string peer;
  };
  for (const auto& c :
       {Case{"send:a", "Desk", "", "", ui::TransferRoute::Direct, "Desk"},
        Case{"host:b", "配对码 KZ7Q2M", "", "KZ7Q2M", ui::TransferRoute::Relay, "配对码 KZ7Q2M"},
        Case{"host:c", "配对码 KZ7Q2M", "Bob's laptop", "KZ7Q2M", ui::TransferRoute::Direct,
             "Bob's laptop"}}) {
    SCOPED_TRACE(c.key);
    state.history.clear();
    ui::TransferSession& session = state.sessions[c.key];
    session.group = c.key;
    session.partner = session.target = c.label;
    if (!c.connected.empty()) session.partner = c.connected;
    session.code = c.code;
    session.method = c.method;
    session.attachments = {file_item(data_dir_ / "a.txt", "abc")};
    ui::finish_send_session(state, c.key, true);
    ASSERT_EQ(state.history.size(), 1u);
    EXPECT_EQ(state.history[0].method, c.method);
    EXPECT_EQ(state.history[0].peer_endpoint_id, c.code);
    EXPECT_EQ(state.history[0].target, c.label);
    EXPECT_EQ(state.history[0].peer, c.peer);
    EXPECT_EQ(ui::history_pairing_code(state.history[0].target), c.code);
  }

  // The rows of a task group: the waiting row still carries the label, the item rows made after
  // the receiver connected carry its name.
  state.history.clear();
  ui::TransferTask& waiting = add_task(true, "g", "完成");
  waiting.partner = waiting.target = "配对码 KZ7Q2M";
  ui::TransferTask& item = add_task(true, "g", "完成");
  item.target = "配对码 KZ7Q2M";
  item.partner = "Bob's laptop";
  ui::append_task_group_history(state, "g", true, true, false, false, false, "");
  ASSERT_EQ(state.history.size(), 1u);
  EXPECT_EQ(state.history[0].target, "配对码 KZ7Q2M");
  EXPECT_EQ(state.history[0].peer, "Bob's laptop");

  // A receive knows the sender only by the name it gave.
  state.history.clear();
  add_task(false, "r", "完成").partner = "Alice";
  ui::append_task_group_history(state, "r", false, true, false, false, false, "");
  ASSERT_EQ(state.history.size(), 1u);
  EXPECT_EQ(state.history[0].target, "Alice");
  EXPECT_EQ(state.history[0].peer, "Alice");
}

// A pasted image lives only in memory while it is sent; the record keeps a copy of its own.
TEST_F(Recorded, PastedImageIsCopiedForTheHistory) {
  const std::string virtual_path = (data_dir_ / "memory-payloads" / "clip-1.png").string();
  auto bytes = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4});
  memory_payload::remember(virtual_path, bytes);
  ui::Attachment image;
  image.path = virtual_path;
  image.kind = ui::ContentKind::Image;
  image.in_memory = true;
  image.payload = bytes;
  ui::TransferSession& session = state.sessions["host:p"];
  session.group = "host:p";
  session.code = "KZ7Q2M";
  session.partner = "配对码 KZ7Q2M";
  session.attachments = {image};
  ui::finish_send_session(state, "host:p", true);

  ASSERT_EQ(state.history.size(), 1u);
  const ui::TransferRecord& record = state.history[0];
  EXPECT_EQ(record.kind, "clipboard-image");
  ASSERT_EQ(record.items.size(), 1u);
  const std::string kept = record.items[0].path;
  EXPECT_EQ(fs::path(kept).parent_path(), data_dir_ / "history-assets");
  EXPECT_EQ(test_support::read_file(kept), std::string("\x01\x02\x03\x04"));
  EXPECT_EQ(record.location, kept);
  EXPECT_EQ(record.peer_endpoint_id, "KZ7Q2M");
}

TEST_F(Recorded, FolderCountNeverWrapsBelowZero) {
  struct Case {
    ui::FolderStats stats;
    std::string summary;
  };
  fs::create_directories(data_dir_ / "empty");
  // A folder's items are its files, as its task card counts them: its subfolders are not items.
  for (const auto& c : {Case{{0, 0, 0}, "包含 0 个项目"}, Case{{1, 0, 0}, "包含 0 个项目"},
                        Case{{3, 5, 10}, "包含 5 个项目"}}) {
    state.history.clear();
    ui::Attachment folder;
    folder.path = (data_dir_ / "empty").string();
    folder.kind = ui::ContentKind::Folder;
    folder.folder_stats = c.stats;
    ui::TransferSession& session = state.sessions["send:f"];
    session.group = "send:f";
    session.attachments = {folder};
    ui::finish_send_session(state, "send:f", true);
    ASSERT_EQ(state.history.size(), 1u);
    EXPECT_EQ(state.history[0].status, c.summary);
  }
}

// Made while the window spoke English, the titles are still the source texts the History page
// translates into whichever language it shows.
TEST_F(Recorded, BatchTitlesAreStoredInTheirSourceForm) {
  state.settings["language"] = "en";
  ui::TransferSession& send = state.sessions["send:t"];
  send.group = "send:t";
  send.attachments = {file_item(data_dir_ / "a", "1"), file_item(data_dir_ / "b", "2"),
                      file_item(data_dir_ / "c", "3")};
  ui::finish_send_session(state, "send:t", true);

  add_task(true, "g", "完成").title = "a";
  add_task(true, "g", "完成").title = "b";
  ui::append_task_group_history(state, "g", true, true, false, false, false, "");

  ui::TransferSession& receive = state.sessions["recv:t"];
  receive.group = "recv:t";
  receive.accepted = true;
  receive.top_level_names = {"x.txt", "y.txt"};
  ui::append_receive_history(state, "recv:t", false, true);

  ASSERT_EQ(state.history.size(), 3u);
  EXPECT_EQ(state.history[0].title, "3 个项目");
  EXPECT_EQ(state.history[1].title, "2 个项目");
  EXPECT_EQ(state.history[2].title, "2 个请求项目");
}

// A receive cancelled before any item arrived keeps the names its request announced: they can be
// searched for, and at the next start the receive folder is not taken for the item.
TEST_F(Recorded, CancelledReceiveKeepsTheAnnouncedNamesAcrossARestart) {
  const fs::path folder = data_dir_ / "recv";
  fs::create_directories(folder);
  state.settings["recvOut"] = folder.string();
  ui::TransferSession& session = state.sessions["lan-recv:4"];
  session.group = "lan-recv:4:g";
  session.accepted = true;
  session.partner = "Laptop";
  session.top_level_names = {"report.pdf"};
  session.item_kinds["report.pdf"] = "file";
  ui::append_receive_history(state, "lan-recv:4", false, true);
  ASSERT_EQ(state.history.size(), 1u);

  ui::AppState restarted;
  restarted.data_dir = data_dir_;
  restarted.load_history();
  ASSERT_EQ(restarted.history.size(), 1u);
  const ui::TransferRecord& record = restarted.history[0];
  EXPECT_EQ(record.title, "report.pdf");
  EXPECT_EQ(record.kind, "file");
  EXPECT_EQ(record.item_names, std::vector<std::string>{"report.pdf"});
  EXPECT_EQ(record.status, "已取消，未完成任何项目");
  ASSERT_EQ(record.items.size(), 1u);
  EXPECT_EQ(record.items[0].path, (folder / "report.pdf").string());
  EXPECT_TRUE(ui::history_record_is_visible(restarted.history, "all", "report", record));
}

struct RefusedCase {
  const char* name;
  bool clean_exit;
  uint64_t transferred;
  bool list_was_empty;
  size_t restored;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
  *out << c.name;
}

class RefusedBatch : public Recorded, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedBatch, ItemsReturnToTheSendListOnlyWhenNothingWentOut) {
  const RefusedCase& c = GetParam();
  ui::Attachment text;
  text.path = (data_dir_ / "memory-payloads" / "text-1.txt").string();
  text.kind = ui::ContentKind::Text;
  text.in_memory = true;
  text.payload = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{'h', 'i'});
  ui::TransferSession& session = state.sessions["send:r"];
  session.group = "send:r";
  session.last_error = c.clean_exit ? "" : "folder transfer does not follow symbolic links: /d/l";
  session.transferred_bytes = c.transferred;
  session.attachments = {text, file_item(data_dir_ / "a.txt", "a"),
                         file_item(data_dir_ / "b.txt", "b")};
  ui::Attachment newer = file_item(data_dir_ / "new.txt", "n");
  if (!c.list_was_empty) state.attachments = {newer};

  ui::finish_send_session(state, "send:r", c.clean_exit);

  size_t expected = c.list_was_empty ? c.restored : 1;
  ASSERT_EQ(state.attachments.size(), expected);
  if (!c.list_was_empty) {
    EXPECT_EQ(state.attachments[0].path, newer.path) << "the user's new list stays as it is";
  } else if (c.restored) {
    // The text went back with the send field; the files come back in their order.
    EXPECT_EQ(state.attachments[0].path, (data_dir_ / "a.txt").string());
    EXPECT_EQ(state.attachments[1].path, (data_dir_ / "b.txt").string());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RefusedBatch,
    ::testing::Values(RefusedCase{"refused", false, 0, true, 2},
                      RefusedCase{"refused_after_bytes_went_out", false, 4096, true, 0},
                      RefusedCase{"refused_with_a_new_list", false, 0, false, 0},
                      RefusedCase{"sent", true, 0, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lifecycle_test
