// What the cards and notifications of real engine lines say: a folder of 3,000 files in 31
// folders, more than the bounded task lists keep, sent and received; an item that resumes from
// a partial file; two receives side by side.
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/engine_events.h"
#include "publish_fixture.h"
#include "support/files_and_tickets.h"
#include "ui/desktop_services/system_notifications.h"
#include "ui/dispatch/poll_events.h"
#include "ui/tasks/task_rows.h"
#include "ui/values/format.h"
#include "ui/windows/window_language.h"
#include "util/encoding.h"

namespace publish_test {
namespace {

namespace fs = std::filesystem;

// Feeds engine event lines into the UI state through the same text form the engine uses, then
// compares the cards, task rows, notifications and History records built from that state with
// hand-computed counts, speeds and texts. Sends speak on their own session, while receives arrive
// as numbered requests on one shared receive service, which gives each request a session and group
// of its own. Time is simulated, so speeds and remaining times follow from the steps a test takes
// between lines. A group must be known to the state before its card can be read, and clock steps
// must come before the line they are meant to date.
constexpr int kSubfolders = 30;
constexpr int kFilesPerFolder = 100;
constexpr uint64_t kFiles = kSubfolders * kFilesPerFolder;
constexpr uint64_t kFileSize = 1024;
// 3,000 files of 1,024 bytes make 3,072,000 bytes. The texts expected below spell out 3000 in
// places, so changing the folder or file counts means changing those strings too.
constexpr uint64_t kBytes = kFiles * kFileSize;

// The numbers are zero-padded, so folder 0 and file 99 give "tree/sub00/f099.txt". Paths start
// with "tree", the name of the announced folder, which is what places the files inside it.
std::string file_path(int folder, int file) {
  return fmt::format("tree/sub{:02}/f{:03}.txt", folder, file);
}

namespace ev = engine::events;

// The description travels as JSON text inside an event, and that event's line follows the request
// id after a tab. The id must be the one used for the request's later facts, because it also forms
// the session key that group_of looks up.
std::string request_line(uint64_t id, const nlohmann::json& description) {
  return fmt::format("KAVRI_DESKTOP_REQUEST\t{}\t{}", id,
                     ev::event_line(ev::request_incoming_of(description.dump())));
}

class Totals : public Publish {
 protected:
  // The base fixture is set up first, then its notification hook is replaced by one that records
  // the facts, so a test can count notifications and read their numbers. The receive service is
  // entered as ready under its own group before any request line is fed to it.
  void SetUp() override {
    Publish::SetUp();
    state.notify_transfer = [this](const ui::TransferNotificationFacts& facts) {
      notified.push_back(facts);
    };
    auto& service = state.sessions["lan-recv"];
    service.group = "lan-recv";
    service.ready = true;
  }

  // Builds the rows afresh from the current state with no group expanded, so a result is a
  // snapshot and has to be fetched again after further lines. The send flag must match the
  // direction of the group, since only that one task list is searched; a group without a card
  // gives nullopt.
  std::optional<ui::TransferRow> card(const std::string& group, bool send) {
    auto rows = ui::task_rows(send ? state.send_tasks : state.receive_tasks, state.sessions, {},
                              send, state);
    for (auto& row : rows.cards)
      if (row.id.toStdString() == group) return row;
    return std::nullopt;
  }

  // Event lines alone do not run the periodic work; tests call this where it should happen between
  // or after lines. Some tests read a card without it, so the counts checked there must already be
  // right when the line has been handled.
  void tick() { ui::run_periodic_work(*window, state); }
  // Both clocks move by the same step, so durations and wall times stay consistent. Call it before
  // the line that should be seen as later; lines fed without a step in between share one moment.
  void advance(std::chrono::milliseconds step) {
    now += step;
    wall_ms += uint64_t(step.count());
  }

  // The group of a request of the receive service, once its description arrived.
  std::string group_of(uint64_t id) {
    // The lookup throws if no session exists for the id, so the request must have been fed first.
    // Request 7 is found under "lan-recv:7".
    return state.sessions.at(fmt::format("lan-recv:{}", id)).group;
  }

  // Two lines open a receive: the description, which brings the names and totals, and then the
  // decision that it has started. Progress and saved items come after both.
  void request(uint64_t id, const nlohmann::json& description) {
    line("lan-recv", request_line(id, description));
    request_says(id, ev::DecisionTaken{ev::DecisionTaken::What::Started});
  }
  void request_says(uint64_t id, const ev::Event& fact) {
    line("lan-recv", fmt::format("KAVRI_DESKTOP_REQUEST\t{}\t{}", id, ev::event_line(fact)));
  }

  // Filled by the hook installed in SetUp. GoogleTest makes a new fixture object for each test, so
  // the list starts empty every time.
  std::vector<ui::TransferNotificationFacts> notified;
};

// Sends report no saved items, so a file counts as complete only when the next one starts or the
// whole send finishes. That is why the running count below stays one behind the files started.
TEST_F(Totals, AFolderOfThreeThousandFilesIsCountedWholeWhenSent) {
  auto& session = state.sessions["send:1"];
  session.group = "send:1";
  session.partner = "Desk B";
  ui::Attachment folder;
  folder.path = "/home/a/tree";
  folder.kind = ui::ContentKind::Folder;
  // These stats count 31 folders, the listed one included, while the card is expected to name just
  // one folder: the one that was attached.
  folder.folder_stats = ui::FolderStats{kSubfolders + 1, kFiles, kBytes};
  session.attachments = {folder};
  session.folders["tree"] = {kFiles, kBytes};
  session.total_items = kFiles;
  session.total_files = kFiles;
  session.total_bytes = kBytes;
  // The waiting row stands for the send before the engine speaks. Its id is taken from the state's
  // counter and copied to the session, so the session and its row refer to each other.
  auto waiting = task("send:1", "等待连接", 1);
  waiting.location.clear();
  waiting.id = state.zori_task_id++;
  session.task_id = waiting.id;
  state.send_tasks.push_back(waiting);

  // The engine counts every entry of the folder, its 30 subfolders too.
  nlohmann::json summary = {
      {"folders",
       {{{"item_count", kFiles + kSubfolders}, {"name", "tree"}, {"total_bytes", kBytes}}}},
      {"total_bytes", kBytes},
      {"total_files", kFiles},
      {"total_images", 0},
      {"total_projects", kFiles + kSubfolders},
      {"total_text_bytes", 0}};
  // The summary gives 3,030 entries but 3,000 files. The card must keep the file count as its
  // total; taking over the entry count would leave 30 files that can never complete.
  line("send:1", ev::event_line(ev::send_summary_of(summary)));
  // Batch progress carries the running total of the send, not the size of the last file, so this
  // sum is never reset between folders.
  uint64_t sent = 0;
  line("send:1", ev::event_line(ev::ItemStarted{"folder", "tree"}));
  for (int f = 0; f < kSubfolders; ++f) {
    line("send:1", ev::event_line(ev::ItemStarted{"folder", fmt::format("tree/sub{:02}", f)}));
    for (int n = 0; n < kFilesPerFolder; ++n) {
      line("send:1", ev::event_line(ev::ItemStarted{"file", file_path(f, n), kFileSize}));
      sent += kFileSize;
      line("send:1", ev::event_line(ev::BatchProgress{sent}));
    }
    // The checks run after each subfolder rather than once at the end, so a count that goes wrong
    // when older rows leave the list shows up at the folder where it happens.
    tick();
    // The folders keep a row each; the files share the moving file's.
    ASSERT_LE(std::count_if(state.send_tasks.begin(), state.send_tasks.end(),
                            [](const ui::TransferTask& row) { return row.group == "send:1"; }),
              kSubfolders + 2)
        << "folder " << f;
    auto running = card("send:1", true);
    ASSERT_TRUE(running);
    ASSERT_EQ(running->total_count.toStdString(), std::to_string(kFiles)) << "folder " << f;
    // The last file's bytes are all reported, yet nothing has closed it, so it still counts as
    // moving: 99 after the first folder and 2,999 after the last.
    EXPECT_EQ(running->completed_count.toStdString(),
              std::to_string((f + 1) * kFilesPerFolder - 1));
    // Expanding the group must list the moving file alone, not the folders or the finished files.
    // After the first subfolder that is "tree/sub00/f099.txt".
    auto expanded = ui::task_rows(state.send_tasks, state.sessions, {"send:1"}, true, state);
    ASSERT_EQ(expanded.items.size(), 1u);
    EXPECT_EQ(expanded.items[0].path.toStdString(), file_path(f, kFilesPerFolder - 1));
    EXPECT_EQ(running->summary.toStdString(),
              "文件 3000 个 · 文件夹 1 个 · 共 " + ui::format_bytes(kBytes));
  }
  // The finish closes the file still counted as moving, which takes the completed count from 2,999
  // to 3,000.
  line("send:1", ev::event_line(ev::SendFinished{}));
  tick();

  auto done = card("send:1", true);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->status, "完成");
  EXPECT_EQ(done->total_count.toStdString(), "3000");
  EXPECT_EQ(done->completed_count.toStdString(), "3000");
  EXPECT_EQ(done->remaining_count.toStdString(), "0");
  EXPECT_EQ(done->summary.toStdString(),
            "文件 3000 个 · 文件夹 1 个 · 共 " + ui::format_bytes(kBytes));
  EXPECT_EQ(done->progress_text.toStdString(),
            fmt::format("已传 {0} / {0} · 总进度 100%", ui::format_bytes(kBytes)));
  // The size is asserted before the first element is read. Exactly one entry also proves that none
  // of the 30 ticks during the transfer produced a notification of its own.
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_EQ(notified[0].files, kFiles);
  EXPECT_EQ(notified[0].folders, 1u);
}

TEST_F(Totals, AFolderOfThreeThousandFilesIsCountedWholeWhenReceived) {
  nlohmann::json items = nlohmann::json::array();
  for (int f = 0; f < kSubfolders; ++f)
    for (int n = 0; n < kFilesPerFolder; ++n)
      items.push_back({{"kind", "file"}, {"name", file_path(f, n)}, {"size", kFileSize}});
  // The folder's item count of 3,030 includes its subfolders, while the file total and the item
  // list hold the 3,000 files. The card must follow the latter.
  request(7, {{"folders",
               {{{"item_count", kFiles + kSubfolders}, {"name", "tree"}, {"total_bytes", kBytes}}}},
              {"items", items},
              {"peer", "Desk A"},
              {"total_bytes", kBytes},
              {"total_files", kFiles}});
  // Read only after the request has been fed, because the session that holds the group does not
  // exist before that.
  const std::string group = group_of(7);
  request_says(7, ev::BatchCounted{kFiles, kBytes});
  request_says(7, ev::ItemSaved{"folder", "tree", "/out/tree"});
  for (int f = 0; f < kSubfolders; ++f) {
    request_says(7, ev::ItemSaved{"folder", fmt::format("tree/sub{:02}", f),
                                  fmt::format("/out/tree/sub{:02}", f)});
    for (int n = 0; n < kFilesPerFolder; ++n) {
      request_says(7, ev::ItemStarted{"file", file_path(f, n), kFileSize});
      request_says(7, ev::ItemProgress{kFileSize, kFileSize});
      // On the receiving side each file is closed by its own saved event, so after a subfolder the
      // count is a full multiple of 100, with no file left moving as in the send test.
      request_says(7, ev::ItemSaved{"file", file_path(f, n), "/out/" + file_path(f, n), kFileSize});
    }
    tick();
    auto running = card(group, false);
    ASSERT_TRUE(running);
    ASSERT_EQ(running->total_count.toStdString(), "3000") << "folder " << f;
    ASSERT_EQ(running->completed_count.toStdString(), std::to_string((f + 1) * kFilesPerFolder));
  }
  // A receive ends with two facts, the end of the transfer and then the outcome of the request;
  // the final card and the single notification are checked after both.
  request_says(7, ev::ReceiveFinished{true});
  request_says(7, ev::RequestFinished{ev::RequestFinished::Outcome::Ok});
  tick();

  auto done = card(group, false);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->status, "完成");
  EXPECT_EQ(done->total_count.toStdString(), "3000");
  EXPECT_EQ(done->completed_count.toStdString(), "3000");
  EXPECT_EQ(done->summary.toStdString(),
            "文件 3000 个 · 文件夹 1 个 · 共 " + ui::format_bytes(kBytes));
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_EQ(notified[0].files, kFiles);
  EXPECT_EQ(notified[0].folders, 1u);
}

// The bytes and the percentage of a receiving card follow its committed files, as its count of
// complete files does, also once the rows of the files committed first have left the list.
TEST_F(Totals, AReceivingCardsBytesFollowItsCommittedFiles) {
  test_support::TempDir out;
  constexpr int kFolders = 4, kPerFolder = 100;
  // 4 folders of 100 files of 1,000 bytes make 400,000 bytes, so each folder is exactly a quarter
  // of the transfer and the percentages come out whole.
  constexpr uint64_t kSize = 1000, kTotal = kFolders * kPerFolder * kSize;
  auto name = [](int f, int n) { return fmt::format("small/d{}/f{:03}.bin", f, n); };
  nlohmann::json items = nlohmann::json::array();
  for (int f = 0; f < kFolders; ++f)
    for (int n = 0; n < kPerFolder; ++n)
      items.push_back({{"kind", "file"}, {"name", name(f, n)}, {"size", kSize}});
  request(8, {{"folders",
               {{{"item_count", kFolders * kPerFolder + kFolders},
                 {"name", "small"},
                 {"total_bytes", kTotal}}}},
              {"items", items},
              {"peer", "Desk A"},
              {"total_bytes", kTotal},
              {"total_files", kFolders * kPerFolder}});
  const std::string group = group_of(8);
  const fs::path root = out.path();
  request_says(8, ev::ItemSaved{"folder", "small", (root / "small").string()});
  uint64_t committed = 0;
  for (int f = 0; f < kFolders; ++f) {
    for (int n = 0; n < kPerFolder; ++n) {
      // No progress event is sent in this test, only starts and saves. The bytes on the card can
      // therefore come only from the files reported as saved.
      request_says(8, ev::ItemStarted{"file", name(f, n), kSize});
      // Committed in groups: the engine names the files once they are in place.
      const fs::path file = root / name(f, n);
      test_support::write_file(file, std::string(kSize, 'x'));
      request_says(8, ev::ItemSaved{"file", name(f, n), file.string(), kSize});
      ++committed;
    }
    tick();
    auto running = card(group, false);
    ASSERT_TRUE(running);
    EXPECT_EQ(running->completed_count.toStdString(), std::to_string(committed));
    // After the first folder 100 files are committed: 100,000 of 400,000 bytes and 100 * 100 / 400
    // = 25 percent. The later folders give 50, 75 and 100.
    EXPECT_EQ(running->progress_text.toStdString(),
              fmt::format("已传 {} / {} · 总进度 {}%", ui::format_bytes(committed * kSize),
                          ui::format_bytes(kTotal), committed * 100 / (kFolders * kPerFolder)))
        << "folder " << f;
  }
}

// A folder of thousands of files, each named saved a few hundred files after it began or before the
// next one begins: the files share two rows however many there are, the card counts every file,
// shows the moving one when expanded and opens the folder of the file saved last, and History
// keeps the folder.
TEST_F(Totals, FilesInsideAFolderShareTheirRowsAndTheCardStillCountsAndOpensThem) {
  // With 250, saves trail the starts and many files are open at once; with 0, each file is saved
  // before the next begins. Both orders must give the same few rows and exact counts.
  for (const int kInFlight : {250, 0}) {
    SCOPED_TRACE(fmt::format("saved {} files after they began", kInFlight));
    test_support::TempDir out;
    const fs::path root = out.path();
    constexpr int kCount = 3000;
    // Both passes run on the same state, so each needs its own request id; a shared one would mix
    // the rows and counts of the two receives.
    const uint64_t id = kInFlight > 0 ? 9 : 10;
    constexpr uint64_t kSize = 100;
    // The thousands digit picks the subfolder, so file 1500 is "many/d1/f1500.bin". 3,000 files
    // fill d0 to d2, which is why the folder's item count below is the file count plus 3.
    auto name = [](int n) { return fmt::format("many/d{}/f{:04}.bin", n / 1000, n); };
    nlohmann::json items = nlohmann::json::array();
    for (int n = 0; n < kCount; ++n)
      items.push_back({{"kind", "file"}, {"name", name(n)}, {"size", kSize}});
    request(id,
            {{"folders",
              {{{"item_count", kCount + 3}, {"name", "many"}, {"total_bytes", kCount * kSize}}}},
             {"items", items},
             {"peer", "Desk A"},
             {"total_bytes", kCount * kSize},
             {"total_files", kCount}});
    const std::string group = group_of(id);
    request_says(id, ev::ItemSaved{"folder", "many", (root / "many").string()});
    // The file is written before its saved event is fed, so the path named by the event exists on
    // disk when the state handles it.
    auto save = [&](int n) {
      const fs::path file = root / name(n);
      test_support::write_file(file, std::string(kSize, 'x'));
      request_says(id, ev::ItemSaved{"file", name(n), file.string(), kSize});
    };
    auto group_rows = [&] {
      return std::count_if(state.receive_tasks.begin(), state.receive_tasks.end(),
                           [&](const ui::TransferTask& row) { return row.group == group; });
    };
    for (int n = 0; n < kCount; ++n) {
      request_says(id, ev::ItemStarted{"file", name(n), kSize});
      // Half the size keeps the file unfinished, so it must be shown as the moving one and not be
      // counted as complete.
      request_says(id, ev::ItemProgress{kSize / 2, kSize});
      // The folder's row, the moving file's and the last saved file's.
      ASSERT_LE(group_rows(), 3) << "file " << n;
      // Holds for files 999, 1999 and 2999, often enough to check the card without building all
      // rows for every file.
      if (n % 1000 == 999) {
        state.expanded_receive_groups = {group};
        auto rows = ui::task_rows(state.receive_tasks, state.sessions,
                                  state.expanded_receive_groups, false, state);
        ASSERT_EQ(rows.items.size(), 1u);
        EXPECT_EQ(rows.items[0].path.toStdString(), name(n)) << "file " << n;
        auto running = card(group, false);
        ASSERT_TRUE(running);
        // The save for this round comes after these checks. At file 999 with 250 in flight, files
        // 0 to 748 are saved: 749 complete, which is 999 - 250, and the last saved is 748. With
        // none in flight it is 999 complete and file 998.
        EXPECT_EQ(running->completed_count.toStdString(), std::to_string(n - kInFlight));
        EXPECT_EQ(running->total_count.toStdString(), std::to_string(kCount));
        EXPECT_EQ(running->path.toStdString(), (root / name(n - kInFlight - 1)).string());
        tick();
      }
      if (n >= kInFlight) save(n - kInFlight);
    }
    // Saves the files the loop left open, 2750 to 2999 for the pass with 250 in flight. For the
    // other pass the range is empty.
    for (int n = kCount - kInFlight; n < kCount; ++n) save(n);
    request_says(id, ev::ReceiveFinished{true});
    request_says(id, ev::RequestFinished{ev::RequestFinished::Outcome::Ok});
    auto done = card(group, false);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, "完成");
    EXPECT_EQ(done->completed_count.toStdString(), std::to_string(kCount));
    // While running, the card's path pointed at the file saved last; once finished it must point
    // at the received folder itself.
    EXPECT_EQ(done->path.toStdString(), (root / "many").string());
    ASSERT_FALSE(state.history.empty());
    // The newest record is the one of this pass, which its path confirms, since each pass has its
    // own temporary root. The record holds one item for the folder, and its text counts 3,000
    // files, not the 3,003 entries announced.
    const ui::TransferRecord& record = state.history.back();
    ASSERT_EQ(record.items.size(), 1u);
    EXPECT_EQ(record.items[0].path, (root / "many").string());
    EXPECT_EQ(record.status, fmt::format("包含 {} 个项目", kCount));
  }
}

TEST_F(Totals, EachOfTwoReceivesShowsItsOwnState) {
  // The cast comes before the shift because 2 shifted by 30 does not fit a 32-bit int. The value
  // is 2,147,483,648 bytes.
  constexpr uint64_t kBig = uint64_t(2) << 30;
  request(7, {{"items", {{{"kind", "file"}, {"name", "big.bin"}, {"size", kBig}}}},
              {"peer", "Desk A"},
              {"total_bytes", kBig},
              {"total_files", 1}});
  const std::string big = group_of(7);
  request_says(7, ev::ItemStarted{"file", "big.bin", kBig});
  request_says(7, ev::ItemProgress{kBig / 7, kBig});

  // The second request starts and finishes while the first is still under way, so both cards exist
  // at once on the same receive service.
  request(8, {{"items", {{{"kind", "file"}, {"name", "small.txt"}, {"size", 6}}}},
              {"peer", "Desk C"},
              {"total_bytes", 6},
              {"total_files", 1}});
  const std::string small = group_of(8);
  request_says(8, ev::ItemStarted{"file", "small.txt"});
  request_says(8, ev::ItemProgress{6, 6});
  request_says(8, ev::ItemSaved{"file", "small.txt", "/out/small.txt", 6});
  request_says(8, ev::ReceiveFinished{true});
  request_says(8, ev::RequestFinished{ev::RequestFinished::Outcome::Ok});
  // This text is shared by the whole state and now speaks of the small receive. Checking it first
  // makes sure the running card below is tested while the shared text says something else.
  ASSERT_EQ(state.status_text, "接收任务已完成");
  advance(std::chrono::seconds(1));
  // A sixth is more than the seventh reported before, so the big receive really moves on after the
  // other one has ended.
  request_says(7, ev::ItemProgress{kBig / 6, kBig});

  auto running = card(big, false);
  ASSERT_TRUE(running);
  EXPECT_EQ(running->status, "传输中");
  EXPECT_EQ(running->detail, "正在接收文件");
  auto finished = card(small, false);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->status, "完成");
}

TEST_F(Totals, AResumedItemsRateAndTimeLeftCountOnlyThisTransfersBytes) {
  constexpr uint64_t kSize = uint64_t(2) << 30;
  // Dividing before multiplying rounds down to 1,288,490,187 bytes, about three fifths of the
  // file, which leaves 858,993,461 bytes to arrive.
  constexpr uint64_t kOnDisk = kSize / 5 * 3;
  constexpr uint64_t kStep = 100 << 20;  // 100 MiB a second
  request(7, {{"items", {{{"kind", "file"}, {"name", "big.bin"}, {"size", kSize}}}},
              {"peer", "Desk A"},
              {"total_bytes", kSize},
              {"total_files", 1}});
  const std::string group = group_of(7);
  request_says(7, ev::ItemStarted{"file", "big.bin", kSize});
  // The first count after the resume is what the partial file held.
  advance(std::chrono::milliseconds(500));
  request_says(7, ev::ItemProgress{kOnDisk, kSize});
  // More than a gigabyte appears half a second after the start. Treated as received data it would
  // give an absurd speed, so the card must still say that speed and time are being worked out.
  auto first = card(group, false);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->speed, "传输速度计算中");
  EXPECT_EQ(first->remaining_time, "剩余时间计算中");

  uint64_t done = kOnDisk;
  for (int second = 1; second <= 3; ++second) {
    advance(std::chrono::seconds(1));
    done += kStep;
    request_says(7, ev::ItemProgress{done, kSize});
  }
  auto moving = card(group, false);
  ASSERT_TRUE(moving);
  EXPECT_EQ(moving->speed, "传输速度 100.0 MB/s");
  // Rounded up to whole seconds: after three steps 544,420,661 bytes are left, which is 5.19
  // steps, so the card must say 6 seconds.
  const uint64_t left = (kSize - done + kStep - 1) / kStep;
  EXPECT_EQ(moving->remaining_time.toStdString(), fmt::format("剩余约 {} 秒", left));

  // The rest arrives at the same pace; the finished card shows that pace, not 0.
  while (done < kSize) {
    advance(std::chrono::seconds(1));
    // The cap matters for the last step: the remaining bytes are not a multiple of the step, and
    // progress must not pass the file's size.
    done = std::min(kSize, done + kStep);
    request_says(7, ev::ItemProgress{done, kSize});
  }
  request_says(7, ev::ItemSaved{"file", "big.bin", "/out/big.bin", kSize});
  request_says(7, ev::ReceiveFinished{true});
  request_says(7, ev::RequestFinished{ev::RequestFinished::Outcome::Ok});
  auto finished = card(group, false);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->status, "完成");
  // The average covers the half second before the resume point and 9 one-second steps, the last
  // one partial. 819.2 MiB in 9.5 seconds gives 86.2 MB/s; counting the partial file's bytes too
  // would give about 215.6.
  const double seconds = 0.5 + double((kSize - kOnDisk + kStep - 1) / kStep);
  EXPECT_EQ(finished->speed.toStdString(),
            fmt::format("传输速度 {:.1f} MB/s", double(kSize - kOnDisk) / seconds / 1048576));
}

// The sender's side of a resumed item: the receiver's resume point comes as the item's first
// progress and the batch's, before or after the item's header reaches the desktop, and the rest
// at the pace of the link, in reports ten times a second.
TEST_F(Totals, ASentResumedItemsRateAndTimeLeftCountOnlyThisTransfersBytes) {
  constexpr uint64_t kSize = uint64_t(2) << 30;
  constexpr uint64_t kOnDisk = kSize / 5 * 3;
  constexpr uint64_t kStep = 100 << 20;
  for (bool resume_first : {false, true}) {
    SCOPED_TRACE(resume_first ? "resume point before the header" : "header first");
    // Each order uses its own session and group, so the second pass does not inherit the speed or
    // rows of the first.
    const std::string key = resume_first ? "send:2" : "send:1";
    auto& session = state.sessions[key];
    session.group = key;
    session.partner = "Desk B";
    session.total_items = 1;
    session.total_files = 1;
    session.total_bytes = kSize;
    auto waiting = task(key, "等待连接", 1);
    waiting.location.clear();
    waiting.id = state.zori_task_id++;
    session.task_id = waiting.id;
    state.send_tasks.push_back(waiting);
    auto says = [&](const ev::Event& fact) { line(key, ev::event_line(fact)); };
    says(ev::BatchCounted{1, kSize});
    auto resume_point = [&] { says(ev::ItemProgress{kOnDisk, kSize, kOnDisk}); };
    if (resume_first) resume_point();
    says(ev::ItemStarted{"file", "big.bin", kSize});
    // The half second falls after the resume point in one order and before it in the other. In the
    // first case a plain average since that point would be 300 MiB over 3.5 seconds, about 85.7,
    // yet both must show 100.0.
    advance(std::chrono::milliseconds(500));
    if (!resume_first) resume_point();
    uint64_t done = kOnDisk;
    // Thirty reports of a tenth of the step cover three seconds and 300 MiB, so the expected
    // remaining time is again 6 seconds. The periodic work runs after every second report and must
    // not disturb the rate.
    for (int tenth = 1; tenth <= 30; ++tenth) {
      advance(std::chrono::milliseconds(100));
      done += kStep / 10;
      says(ev::ItemProgress{done, kSize, done});
      if (tenth % 2 == 0) tick();
    }
    auto moving = card(key, true);
    ASSERT_TRUE(moving);
    EXPECT_EQ(moving->speed, "传输速度 100.0 MB/s");
    const uint64_t left = (kSize - done + kStep - 1) / kStep;
    EXPECT_EQ(moving->remaining_time.toStdString(), fmt::format("剩余约 {} 秒", left));
  }
}

// While the engine says that nothing is acknowledged, the card says so instead of a speed of 0,
// in the window's language, and shows the speed again once data moves.
TEST_F(Totals, ACardWaitingForThePathSaysSoUntilDataMovesAgain) {
  auto& session = state.sessions["send:1"];
  session.group = "send:1";
  session.total_bytes = 10 * kFileSize;
  auto moving = task("send:1", "传输中", 1);
  moving.id = state.zori_task_id++;
  session.task_id = moving.id;
  state.send_tasks.push_back(moving);
  line("send:1", ev::event_line(ev::ItemStarted{"file", "big.bin", 10 * kFileSize}));
  line("send:1", ev::event_line(ev::BatchProgress{kFileSize}));
  tick();
  const std::string moving_speed = card("send:1", true)->speed.toStdString();
  // Checks that the card does not speak of waiting before the engine says so; otherwise the same
  // search at the end of the test would prove nothing about the change.
  ASSERT_EQ(moving_speed.find("等待"), std::string::npos) << moving_speed;

  line("send:1", ev::event_line(ev::PathWaiting{true, 5}));
  tick();
  struct Case {
    const char* language;
    const char* speed;
  } cases[] = {
      {"zh-CN", "数据停滞，正在等待网络路径恢复"},
      {"en", "No data moving, waiting for the network path"},
      {"de", "Keine Daten unterwegs, warte auf den Netzwerkpfad"},
  };
  // The window shows its cards in its language at each pass.
  auto shown_speed = [&] {
    for (int k = 0; k < state.models.transfers->count(); ++k)
      if (state.models.transfers->row(k).id.toStdString() == "send:1")
        return state.models.transfers->row(k).speed.toStdString();
    return std::string("<no card>");
  };
  for (const auto& c : cases) {
    // The setting and the window's language are changed together, and only then does a pass
    // publish the card again in that language.
    state.settings["language"] = c.language;
    ASSERT_TRUE(ui::select_window_language(c.language));
    pass();
    EXPECT_EQ(shown_speed(), c.speed) << c.language;
  }
  // The final check searches for a Chinese word. In another language it would not be found even if
  // the card were still waiting, so the language is put back first.
  state.settings["language"] = "zh-CN";
  ASSERT_TRUE(ui::select_window_language("zh-CN"));

  line("send:1", ev::event_line(ev::PathWaiting{false, 21}));
  // The total grows from 1,024 to 2,048 bytes, so data has really moved since the wait was lifted.
  line("send:1", ev::event_line(ev::BatchProgress{2 * kFileSize}));
  tick();
  EXPECT_EQ(card("send:1", true)->speed.toStdString().find("等待"), std::string::npos);
}

}  // namespace
}  // namespace publish_test
