// Item headers, sizes, progress, saved items, results and the connection path.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "interpreter_fixture.h"

namespace interpreter_test {
namespace {

using Lines = std::vector<std::string>;

// Adds a lookup of the row that a session is moving at present, which the size, progress and rate
// tests read after each event.
class Items : public Interpreter {
 public:
  // Follows the session's progress_task_id into the send list for keys that start with "send" or
  // "host", and into the receive list for others. It gives null without a session, without a
  // current item, or when the row has been removed. The pointer leads into a vector, so call this
  // again after an event that may add a row.
  ui::TransferTask* current(const std::string& key) {
    auto* own = session(key);
    if (!own || !own->progress_task_id) return nullptr;
    auto& list =
        key.starts_with("send") || key.starts_with("host") ? state.send_tasks : state.receive_tasks;
    for (auto& task : list)
      if (task.id == *own->progress_task_id) return &task;
    return nullptr;
  }
};

TEST_F(Items, HeadersNameTheKindAndPath) {
  struct Case {
    std::string line;
    bool is_header;
    ui::ContentKind kind;
    std::string path;
  };
  // Kind words are matched exactly: "Folder" with a capital is not "directory" and ends as a plain
  // file. The path "a | b === " holds the field separator, the human header's marks and a trailing
  // space, and must come through whole.
  const std::vector<Case> cases = {
      {ev::event_line(ev::ItemStarted{"file", "docs/a.txt"}), true, ui::ContentKind::File,
       "docs/a.txt"},
      {ev::event_line(ev::ItemStarted{"directory", "docs"}), true, ui::ContentKind::Folder, "docs"},
      {ev::event_line(ev::ItemStarted{"Folder", "docs"}), true, ui::ContentKind::File, "docs"},
      {ev::event_line(ev::ItemStarted{"clipboard-image", "shot.png"}), true, ui::ContentKind::Image,
       "shot.png"},
      {ev::event_line(ev::ItemStarted{"file", "a | b === "}), true, ui::ContentKind::File,
       "a | b === "},
      // The human header beside the event is for people: it makes no task of its own.
      {"=== item #1/1: file | a.txt ===", false, {}, ""},
      {"EVENT_ITEM_STARTED\t!!", false, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Rows and sessions are cleared for each case, so the row count below is 1 or 0 for this line
    // alone.
    state.receive_tasks.clear();
    state.sessions.clear();
    state.sessions["recv:1"].group = "recv:1";
    line("recv:1", c.line);
    // This must be fatal, because front() on an empty list would be undefined.
    ASSERT_EQ(state.receive_tasks.size(), c.is_header ? 1u : 0u);
    if (!c.is_header) continue;
    const ui::TransferTask& task = state.receive_tasks.front();
    EXPECT_EQ(task.kind, c.kind);
    EXPECT_EQ(task.path, c.path);
    // The session has no attachments that could give another location, so the item's own path
    // stands.
    EXPECT_EQ(task.location, c.path);
    EXPECT_EQ(task.status, ui::TaskStatus::Transferring);
    EXPECT_EQ(task.group, "recv:1");
    EXPECT_EQ(task.started_at_ms, wall_ms);
    EXPECT_EQ(session("recv:1")->current_path, c.path);
    EXPECT_EQ(state.status_text, "正在接收文件");
  }
}

// Ids come from the state's counter and not from the list. "a" takes 41, the list is emptied, and
// "b" still gets 42 and leaves the counter at 43; an id taken from the list's size would be used
// twice.
TEST_F(Items, TaskIdsKeepGrowing) {
  state.sessions["recv:1"].group = "recv:1";
  state.zori_task_id = 41;
  event("recv:1", ev::ItemStarted{"file", "a"});
  state.receive_tasks.clear();
  event("recv:1", ev::ItemStarted{"file", "b"});
  ASSERT_EQ(state.receive_tasks.size(), 1u);
  EXPECT_EQ(state.receive_tasks.front().id, 42u);
  EXPECT_EQ(state.zori_task_id, 43u);
}

// The row made when a request was accepted is reused for the first item, so the user doesn't see
// an empty row beside the real one. The session's task_id marks that row until an item claims it.
TEST_F(Items, AcceptedRequestsPlaceholderBecomesTheFirstItem) {
  ui::TransferSession& own = claim_session("recv:1", "KZ7Q2M");
  own.method = ui::TransferRoute::Relay;
  ui::TransferTask& placeholder = add_task(state.receive_tasks, "recv:1", "已接受，等待文件");
  placeholder.title = "来自：vm";
  // A leftover total. The item started below gives no size, so the row must fall back to 0 instead
  // of keeping 99.
  placeholder.total_bytes = 99;
  placeholder.partner = "vm";
  own.task_id = placeholder.id;
  // The id is copied because the event rewrites the row, and the row's identity is what the test
  // compares.
  uint64_t id = placeholder.id;
  event("recv:1", ev::ItemStarted{"file", "a.txt"});
  ASSERT_EQ(state.receive_tasks.size(), 1u);
  const ui::TransferTask& task = state.receive_tasks.front();
  EXPECT_EQ(task.id, id);
  EXPECT_EQ(task.path, "a.txt");
  EXPECT_EQ(task.status, ui::TaskStatus::RelayReceiving);
  EXPECT_EQ(task.method, ui::TransferRoute::Relay);
  EXPECT_EQ(task.total_bytes, 0u);
  EXPECT_EQ(task.partner, "vm");
  EXPECT_EQ(session("recv:1")->progress_task_id, id);
  // The claim is used up here. Were task_id still set, b.txt would take over the same row and
  // a.txt would vanish from the list.
  EXPECT_FALSE(session("recv:1")->task_id);

  // The next item is a task of its own; a new item on the relay still counts as in progress.
  event("recv:1", ev::ItemStarted{"file", "b.txt"});
  ASSERT_EQ(state.receive_tasks.size(), 2u);
  EXPECT_EQ(state.receive_tasks[0].status, ui::TaskStatus::Complete);
  EXPECT_EQ(state.receive_tasks[1].status, ui::TaskStatus::Transferring);
  EXPECT_EQ(state.receive_tasks[1].method, ui::TransferRoute::Relay);
}

TEST_F(Items, SizesAndProgressOfTheCurrentItem) {
  state.sessions["recv:1"].group = "recv:1";
  // Progress with no item started has no row to land on and must not create one.
  event("recv:1", ev::ItemProgress{1, 10});
  EXPECT_TRUE(state.receive_tasks.empty());

  // The size is 1.5 MiB plus 6 bytes (1572864 + 6), so a total rounded to hundredths of a MiB
  // could not pass for it. The human line below says 2.50 MiB, which would show at once if it were
  // read.
  event("recv:1", ev::ItemStarted{"file", "a.bin", 1572870});
  EXPECT_EQ(current("recv:1")->total_bytes, 1572870u);
  // The size in MiB of the human line beside the event counts for nothing, nor does a start
  // whose size is no number.
  line("recv:1", "receiving: a.bin (2.50 MiB) sha256 ab");
  line("recv:1", "EVENT_ITEM_STARTED\tfile|big|a.bin");
  EXPECT_EQ(current("recv:1")->total_bytes, 1572870u);

  struct Case {
    ev::ItemProgress progress;
    uint64_t done;
    uint64_t total;
  };
  // The cases build on each other: the third reports 7 of 9, which matches no row's total, so the
  // 107 bytes from the second must remain.
  const std::vector<Case> cases = {
      {{100, 1572870}, 100, 1572870},
      {{107, 1572870}, 107, 1572870},
      // Another item's total is not this item's progress.
      {{7, 9}, 107, 1572870},
  };
  for (const auto& c : cases) {
    event("recv:1", c.progress);
    EXPECT_EQ(current("recv:1")->done_bytes, c.done) << c.progress.done;
    EXPECT_EQ(current("recv:1")->total_bytes, c.total) << c.progress.done;
  }
}

// The engine announces small items before their progress arrives: each progress line lands on
// the item of its size, never on the one announced last.
TEST_F(Items, ProgressOfAnEarlierItemFindsItsOwnTask) {
  state.sessions["recv:1"].group = "recv:1";
  event("recv:1", ev::ItemStarted{"file", "a.txt", 6});
  event("recv:1", ev::ItemStarted{"file", "b.txt", 120});
  // b.txt is the session's newest item by now, yet 6 of 6 belongs to a.txt. Rows are found by
  // their total, here 6 and 120.
  event("recv:1", ev::ItemProgress{6, 6});
  event("recv:1", ev::ItemProgress{60, 120});
  // No row has a total of 15, so this progress is dropped; the sums below would differ if it fell
  // to the current item.
  event("recv:1", ev::ItemProgress{15, 15});
  auto tasks = tasks_of(state.receive_tasks, "recv:1");
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0]->total_bytes, 6u);
  EXPECT_EQ(tasks[0]->done_bytes, 6u);
  EXPECT_EQ(tasks[1]->total_bytes, 120u);
  EXPECT_EQ(tasks[1]->done_bytes, 60u);
}

// The clock is moved by hand, one second for each further 1000000 bytes, so the rate is exact but
// for rounding. The item starts without a size, and its total of 9000000 comes with the progress.
TEST_F(Items, ProgressGivesARate) {
  state.sessions["recv:1"].group = "recv:1";
  event("recv:1", ev::ItemStarted{"file", "a.bin"});
  for (uint64_t second = 1; second <= 3; ++second) {
    now += 1s;
    event("recv:1", ev::ItemProgress{second * 1000000, 9000000});
  }
  EXPECT_NEAR(current("recv:1")->speed, 1000000, 1);
}

// Files of 4 KiB, ten a second: each is done long before a window of its own could give a rate,
// but the folder's files moving through one row give it theirs, on both sides.
TEST_F(Items, SmallFilesOfAFolderGiveTheirRowARate) {
  struct Case {
    bool sender;
    bool progress;  // whether each file's progress is told, or only its start
  };
  int run = 0;
  for (Case c : {Case{false, true}, Case{true, true}, Case{false, false}, Case{true, false}}) {
    SCOPED_TRACE(std::string(c.sender ? "sender" : "receiver") +
                 (c.progress ? ", with progress" : ", starts only"));
    // Each run has a key of its own, so rows left by earlier runs belong to other groups and can't
    // mix with this one.
    const std::string key = (c.sender ? "send:" : "recv:") + std::to_string(++run);
    if (c.sender)
      send_session(key);
    else
      state.sessions[key].group = key;
    event(key, ev::ItemStarted{"folder", "docs"});
    // 4096 bytes each 100 ms make 40960 bytes a second. The check below allows one file's size
    // either way, because the window may cut in the middle of a file.
    constexpr uint64_t kSize = 4096;
    for (uint64_t file = 1; file <= 30; ++file) {
      event(key, ev::ItemStarted{"file", "docs/f" + std::to_string(file) + ".bin", kSize});
      now += 100ms;
      // Without progress events the rate must come from the starts alone, each new file standing
      // for the bytes of the one before. With them, a sender also tells the batch's running total:
      // 12288 at the third file. A receiver leaves that out.
      if (c.progress)
        event(key,
              ev::ItemProgress{kSize, kSize,
                               c.sender ? std::optional<uint64_t>(file * kSize) : std::nullopt});
    }
    ui::TransferTask* moving = current(key);
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(moving->path, "docs/f30.bin");
    EXPECT_TRUE(moving->throughput.has_rate());
    EXPECT_NEAR(moving->speed, 10 * kSize, kSize);
    // A row that is not the next file of the same folder starts its window afresh.
    event(key, ev::ItemStarted{"file", "loose.bin", kSize});
    // loose.bin lies outside "docs", so the folder's 40960 bytes a second say nothing about it and
    // no rate is shown yet.
    EXPECT_FALSE(current(key)->throughput.has_rate());
  }
}

// A sender starts small files ahead of their progress: the batch's bytes then lag behind the
// files already started, and say nothing of the one moving. The row's rate counts on.
TEST_F(Items, PipelinedSmallFilesKeepTheSendersRate) {
  send_session("send:1");
  event("send:1", ev::ItemStarted{"folder", "docs"});
  constexpr uint64_t kSize = 4096;
  // The first progress comes with file 9 and confirms 1 file. At file 40 the batch stands at 32
  // files, or 131072 bytes, while eight later files have already started. Setting that sum against
  // the started files would spoil the rate, which must stay near 40960.
  constexpr uint64_t kAhead = 8;
  for (uint64_t file = 1; file <= 40; ++file) {
    event("send:1", ev::ItemStarted{"file", "docs/f" + std::to_string(file) + ".bin", kSize});
    now += 100ms;
    if (file > kAhead) {
      const uint64_t confirmed = file - kAhead;
      event("send:1", ev::ItemProgress{kSize, kSize, confirmed * kSize});
    }
  }
  ui::TransferTask* moving = current("send:1");
  ASSERT_NE(moving, nullptr);
  EXPECT_TRUE(moving->throughput.has_rate());
  EXPECT_NEAR(moving->speed, 10 * kSize, kSize);
}

// A start event is also the end of the sender's previous file. A folder's row stays open instead,
// since its files are still to come.
TEST_F(Items, SenderClosesEachFileWhenTheNextBeginsButNotATopLevelFolder) {
  send_session("send:1");
  event("send:1", ev::ItemStarted{"folder", "docs"});
  event("send:1", ev::ItemStarted{"file", "docs/a.txt", 5});
  event("send:1", ev::ItemStarted{"file", "b.txt"});
  auto tasks = tasks_of(state.send_tasks, "send:1");
  // The folder takes over the waiting row that send_session made, so two files and a folder give
  // three rows and not four.
  ASSERT_EQ(tasks.size(), 3u);
  EXPECT_FALSE(ui::is_terminal_status(tasks[0]->status));
  EXPECT_EQ(tasks[1]->status, ui::TaskStatus::Complete);
  // No progress was sent for this file. Closing it lifts the done bytes to the announced size of
  // 5.
  EXPECT_EQ(tasks[1]->done_bytes, 5u);
  EXPECT_EQ(session("send:1")->completed_paths.paths(), std::set<std::string>{"docs/a.txt"});
  EXPECT_EQ(state.status_text, "正在传输：b.txt");
  // The folder the engine had not announced took the batch's counts.
  EXPECT_TRUE(session("send:1")->folders.contains("docs"));
}

// A sent item finds its attachment by file name: the event says "shot.png", the attachment holds a
// full path. Preview, partner and route are carried from the session to the row, so they must be
// set before the item starts.
TEST_F(Items, SentItemsTakeTheirSessionsAttachments) {
  ui::TransferSession& own = send_session("send:1", "配对码 KZ7Q2M");
  own.method = ui::TransferRoute::Relay;
  ui::Attachment image;
  image.path = "/tmp/shots/shot.png";
  image.kind = ui::ContentKind::Image;
  image.icon = QImage(4, 3, QImage::Format_ARGB32);
  own.attachments.push_back(image);
  // Seven files and 70 bytes; the folder's row below takes its file count from here.
  own.folders["docs"] = {7, 70};
  event("send:1", ev::ItemStarted{"image", "shot.png"});
  event("send:1", ev::ItemStarted{"folder", "docs"});
  auto tasks = tasks_of(state.send_tasks, "send:1");
  ASSERT_EQ(tasks.size(), 2u);
  ASSERT_TRUE(tasks[0]->preview);
  EXPECT_EQ(tasks[0]->preview->size(), QSize(4, 3));
  EXPECT_EQ(tasks[0]->partner, "配对码 KZ7Q2M");
  EXPECT_EQ(tasks[0]->method, ui::TransferRoute::Relay);
  EXPECT_EQ(tasks[1]->total_files, 7u);
  EXPECT_EQ(tasks[1]->location, "docs");  // no attachment of that name
  EXPECT_FALSE(tasks[1]->preview);
}

// The totals arrive in three ways, a summary, a later count and progress, and each step checks the
// session and the waiting row after the one before. The order matters, as the numbers carry over.
TEST_F(Items, BatchTotalsFromTheSendersSummaryAndManifest) {
  ui::TransferSession& own = send_session("send:1");
  uint64_t waiting = *own.task_id;
  // Two files and one image give three items. The 130 bytes are the folder's 126 and the text's 4.
  event("send:1", ev::SendSummary{2, 1, 130, 4, {{"photos", 3, 126}}});
  // Files and images are the items; the engine's "total_projects" counts subfolders as well.
  EXPECT_EQ(own.total_items, 3u);
  EXPECT_EQ(own.total_files, 2u);
  EXPECT_EQ(own.total_bytes, 130u);
  EXPECT_EQ(own.text_bytes, 4u);
  EXPECT_EQ(own.image_count, 1u);
  EXPECT_EQ(own.folders, (ui::FolderInfos{{"photos", {3, 126}}}));
  // The waiting row is filled in, keeping its id, and no second row is put in front of it.
  EXPECT_EQ(tasks_of(state.send_tasks, "send:1")[0]->id, waiting);
  EXPECT_EQ(tasks_of(state.send_tasks, "send:1")[0]->total_bytes, 130u);
  EXPECT_EQ(tasks_of(state.send_tasks, "send:1")[0]->total_files, 2u);

  // The human summary beside the event changes nothing, and it is no status stage either.
  state.status_text = "就绪";
  line("send:1", "sender-manifest-summary\t{\"total_bytes\":9}");
  EXPECT_EQ(own.total_bytes, 130u);
  EXPECT_EQ(state.status_text, "就绪");

  // A later count replaces the summary's numbers and is not added to them: 3 items become 5, and
  // 130 bytes become 4096.
  event("send:1", ev::BatchCounted{5, 4096});
  EXPECT_EQ(own.total_items, 5u);
  EXPECT_EQ(own.total_bytes, 4096u);
  EXPECT_EQ(tasks_of(state.send_tasks, "send:1")[0]->total_bytes, 4096u);
  EXPECT_EQ(state.status_text, "正在发送文件清单");

  event("send:1", ev::BatchProgress{2048});
  EXPECT_EQ(own.transferred_bytes, 2048u);
  // An item's progress brings the batch's bytes with it.
  event("send:1", ev::ItemProgress{5, 5, 3072});
  EXPECT_EQ(own.transferred_bytes, 3072u);
  // Progress without a batch figure must leave 3072 alone; reading the absent value as 0 would
  // throw the batch back to the start.
  event("send:1", ev::ItemProgress{5, 5});
  EXPECT_EQ(own.transferred_bytes, 3072u);
  // The figure differs from 3072 on purpose, so a human line that was taken as data would be
  // noticed.
  line("send:1", "sender-batch-progress-bytes: 4096");
  EXPECT_EQ(own.transferred_bytes, 3072u);
}

TEST_F(Items, SavedItemsOfReceivers) {
  ui::TransferSession& own = state.sessions["lan-recv:1"];
  // The group differs from the session's key, so a lookup that mixes the two up finds nothing.
  own.group = "lan-recv:1:g";
  state.status_text = "就绪";
  line("lan-recv:1", "saved item: file\ta.txt\t/d/a.txt");
  EXPECT_EQ(state.status_text, "就绪");
  // Saved items are news for a receiver only. On a sender's key the event leaves the status as it
  // was.
  event("send:1", ev::ItemSaved{"file", "a.txt", "/d/a.txt"});
  EXPECT_EQ(state.status_text, "就绪");
  // The percent sign and the exclamation mark have to reach the status unchanged, which fails if
  // the name is ever used as a format or pattern.
  event("lan-recv:1", ev::ItemSaved{"file", "50% off!.txt", "/d/50% off!.txt"});
  EXPECT_EQ(state.status_text, "已收到：50% off!.txt");
  EXPECT_TRUE(own.completed_paths.contains("50% off!.txt"));
}

// The facts of small items that came in one line do what they do one line each: the same rows,
// counts, finished paths and status, on a receiver and on a sender; the status names the newest
// fact also when an item started after the last saved one.
TEST_F(Items, FactsOfAGroupDoWhatTheirOwnLinesDo) {
  const std::vector<ev::ItemFacts::Fact> received = {
      ev::ItemSaved{"folder", "photos", "/d/photos", 0},
      ev::ItemStarted{"file", "photos/a.txt", 6},
      ev::ItemProgress{6, 6},
      ev::ItemSaved{"file", "photos/a.txt", "/d/photos/a.txt", 6},
      ev::ItemStarted{"file", "photos/b 50%.txt", 120},
      ev::ItemProgress{120, 120},
      ev::ItemSaved{"file", "photos/b 50%.txt", "/d/photos/b 50%.txt", 120},
  };
  // The extra start comes after the last saved item, so the newest fact is a start and the final
  // status must follow it, not the saved name.
  std::vector<ev::ItemFacts::Fact> received_then_started = received;
  received_then_started.push_back(ev::ItemStarted{"file", "photos/c.txt", 3});
  const std::vector<ev::ItemFacts::Fact> sent = {
      ev::ItemStarted{"folder", "photos"},
      ev::ItemStarted{"file", "photos/a.txt", 6},
      ev::ItemStarted{"file", "photos/b 50%.txt", 120},
      ev::ItemProgress{6, 6, 6},
      ev::ItemProgress{120, 120, 126},
      ev::BatchProgress{126},
  };
  // What is compared between the two ways of sending. Ids are left out on purpose: the id counter
  // isn't reset between runs, so equal rows still have different ids.
  struct Seen {
    std::vector<std::tuple<std::string, std::string, ui::TaskStatus, uint64_t, uint64_t>> rows;
    std::vector<bool> completed;
    uint64_t folder_done = 0;
    uint64_t transferred = 0;
    std::string status;
    bool operator==(const Seen&) const = default;
  };
  // Clears rows, sessions and status, then sends the facts either as one event or one by one. Both
  // runs thus begin alike, and a difference in the result can only come from the grouping.
  auto run = [&](const std::string& key, const std::vector<ev::ItemFacts::Fact>& facts,
                 bool grouped) {
    state.send_tasks.clear();
    state.receive_tasks.clear();
    state.sessions.clear();
    state.status_text.clear();
    state.sessions[key].group = key + ":g";
    // The sum of the two files, 6 and 120 bytes, which is also the sender's last batch figure.
    state.sessions[key].total_bytes = 126;
    if (grouped) {
      event(key, ev::ItemFacts{facts});
    } else {
      // Each fact is a variant; visiting it unpacks the concrete event so that it gets a line of
      // its own.
      for (const auto& fact : facts) std::visit([&](const auto& each) { event(key, each); }, fact);
    }
    Seen seen;
    for (const auto* list : {&state.send_tasks, &state.receive_tasks})
      for (const auto& task : *list)
        seen.rows.emplace_back(task.title, task.path, task.status, task.done_bytes,
                               task.total_bytes);
    for (const char* path : {"photos", "photos/a.txt", "photos/b 50%.txt"})
      seen.completed.push_back(state.sessions[key].completed_paths.contains(path));
    // The brackets give 0 when nothing was counted for the folder, as they add a missing entry.
    // The session is cleared before the next run, so this leaves no trace.
    seen.folder_done = state.sessions[key].folder_completed["photos"];
    seen.transferred = state.sessions[key].transferred_bytes;
    seen.status = state.status_text.source_text();
    return seen;
  };
  for (const auto& [key, facts] : {std::pair{std::string("recv:1"), received},
                                   std::pair{std::string("recv:1"), received_then_started},
                                   std::pair{std::string("send:1"), sent}}) {
    SCOPED_TRACE(key + " with " + std::to_string(facts.size()) + " facts");
    Seen alone = run(key, facts, false);
    // Two runs that both did nothing would be equal, so at least one row is required first.
    EXPECT_FALSE(alone.rows.empty());
    EXPECT_EQ(run(key, facts, true), alone);
  }
  // Fixed results beside the comparison, which alone would pass if both ways were wrong alike. The
  // status names the file without its folder.
  EXPECT_EQ(run("recv:1", received, true).status, "已收到：b 50%.txt");
  // Two files were saved under "photos"; the folder's own saved event doesn't add to the count.
  EXPECT_EQ(run("recv:1", received, true).folder_done, 2u);
  EXPECT_EQ(run("recv:1", received_then_started, true).status, "正在接收文件");
}

TEST_F(Items, ReceiveResults) {
  struct Case {
    const char* name;
    std::string last_error;
    bool verified;
    std::string status;
  };
  // A failure shows the engine's last error if there was one, and a general text otherwise.
  const std::vector<Case> cases = {
      {"success", "", true, "接收任务已完成"},
      {"failure after an engine error", "disk full", false, "disk full"},
      {"failure without one", "", false, "接收项目校验失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A whole new state drops the last case's rows, toast and archive mark. It also drops the
    // clock functions from SetUp, so these cases must not depend on the fixture's time.
    state = source_language_state();
    ui::TransferSession& own = state.sessions["recv:1"];
    own.group = "recv:1";
    own.total_bytes = 30;
    own.last_error = ui::Wording::sentence(c.last_error);
    ui::TransferTask& open = add_task(state.receive_tasks, "recv:1", "传输中");
    open.total_bytes = 30;
    // The id is read before the second row is added, because that may move the vector's storage
    // and leave the reference dangling.
    own.progress_task_id = open.id;
    // This row has already failed. A verified result completes only what is still open and must
    // not turn it into a success.
    add_task(state.receive_tasks, "recv:1", "失败");
    event("recv:1", ev::ReceiveFinished{c.verified});
    bool success = c.status == "接收任务已完成";
    EXPECT_EQ(state.status_text, c.status);
    EXPECT_EQ(state.toast, success ? "" : c.status);
    if (success) {
      EXPECT_EQ(statuses(state.receive_tasks, "recv:1"), (Lines{"完成", "失败"}));
      // No progress was reported, so the 30 comes from the row's total when it is completed.
      EXPECT_EQ(state.receive_tasks[0].done_bytes, 30u);
    }
    // On failure the batch's bytes stay at 0, as full bytes would look like a finished transfer.
    EXPECT_EQ(own.transferred_bytes, success ? 30u : 0u);
    EXPECT_EQ(own.last_error, success ? "" : c.status);
    EXPECT_FALSE(own.progress_task_id);
    // Both outcomes end the transfer, so the group is due for archiving either way.
    EXPECT_TRUE(state.archive_due.contains("recv:1"));
  }
}

// A reported route reaches the session and its open rows, while finished rows keep the route they
// had. The status changes for a receiver; a sender's stays as it was.
TEST_F(Items, ConnectionPathOfTheChosenRoute) {
  struct Case {
    std::string key;
    std::string text;
    ui::TransferRoute method;  // Connecting: no path reported
    std::string status;
  };
  const std::vector<Case> cases = {
      {"recv:1", ev::event_line(ev::RouteChosen{ev::Route::Direct}), ui::TransferRoute::Direct,
       "已建立 P2P 直连"},
      {"recv:1", ev::event_line(ev::RouteChosen{ev::Route::Relay}), ui::TransferRoute::Relay,
       "当前通过中继传输"},
      {"send:1", ev::event_line(ev::RouteChosen{ev::Route::Relay}), ui::TransferRoute::Relay,
       "就绪"},
      // The human path line beside the event is for people.
      {"recv:1", "[1.00s] path: RELAY https://relay *", ui::TransferRoute::Connecting, "就绪"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    state = source_language_state();
    state.sessions[c.key].group = c.key;
    // Connecting stands for "nothing reported yet", so the human path line can be told from a real
    // report.
    state.sessions[c.key].method = ui::TransferRoute::Connecting;
    auto& list = c.key.starts_with("send") ? state.send_tasks : state.receive_tasks;
    add_task(list, c.key, "传输中");
    add_task(list, c.key, "完成");
    line(c.key, c.text);
    EXPECT_EQ(state.status_text, c.status);
    const bool reported = c.method != ui::TransferRoute::Connecting;
    EXPECT_EQ(session(c.key)->path_reported, reported);
    EXPECT_EQ(session(c.key)->method, c.method);
    // A new row starts as Direct, so the direct case can't show by itself that the row was
    // updated; the relay cases do.
    EXPECT_EQ(list[0].method, reported ? c.method : ui::TransferRoute::Direct);
    EXPECT_EQ(list[1].method, ui::TransferRoute::Direct);
  }
}

}  // namespace
}  // namespace interpreter_test

namespace interpreter_test {
namespace {

// A key without a session still runs every form; the key stands for the group.
TEST_F(Items, KeyWithoutSessionUsesTheKeyAsGroup) {
  add_task(state.receive_tasks, "recv:1", "传输中").total_bytes = 4;
  // This group begins with the same text as the key. Groups are compared whole, so it must stay
  // untouched; a match by prefix would complete it too.
  add_task(state.receive_tasks, "recv:1:other", "传输中");
  event("recv:1", ev::RouteChosen{ev::Route::Relay});
  // The item gets a row of its own at index 2, behind the two added above. The relay was reported
  // before it existed, and there is no session to remember the route for it.
  event("recv:1", ev::ItemStarted{"file", "a.txt"});
  event("recv:1", ev::ReceiveFinished{true});
  // Handling the events must look the session up without creating it; a lookup with brackets would
  // leave an empty entry behind.
  EXPECT_TRUE(state.sessions.empty());
  EXPECT_EQ(statuses(state.receive_tasks, "recv:1"), (Lines{"完成", "完成"}));
  EXPECT_EQ(state.receive_tasks[0].method, ui::TransferRoute::Relay);
  // Completion fills the done bytes from the row's total of 4, with no session to take a figure
  // from.
  EXPECT_EQ(state.receive_tasks[0].done_bytes, 4u);
  EXPECT_EQ(state.receive_tasks[2].method,
            ui::TransferRoute::Direct);  // the new item's route without a session
  EXPECT_EQ(statuses(state.receive_tasks, "recv:1:other"), Lines{"传输中"});
  EXPECT_TRUE(state.archive_due.contains("recv:1"));
}

}  // namespace
}  // namespace interpreter_test
