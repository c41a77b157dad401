// The cards of the transfer-tasks window: built per task group from the tasks and the session,
// and merged from both directions into the window's models newest first.
#include <cmath>
#include <functional>
#include <limits>

#include "publish_fixture.h"
#include "support/files_and_tickets.h"
#include "ui/localisation/localisation.h"
#include "ui/tasks/task_rows.h"
#include "ui/values/format.h"

namespace publish_test {
namespace {

// A window that has measured a rate, as the tracking's speed refresh leaves it.
throughput::ThroughputWindow measured() {
  // The two samples carry times set one second apart, so the window has a rate without the test
  // having to wait for one.
  auto t0 = throughput::ThroughputWindow::Clock::now();
  throughput::ThroughputWindow window;
  window.sample_at(0, t0);
  window.sample_at(1000, t0 + std::chrono::seconds(1));
  return window;
}

// These tests call the card builder directly on task lists. What a card takes from elsewhere, such
// as a folder's file count or the language, is put into state.sessions or state.settings before
// the build. Only a test that calls pass() goes on to the window's models.
class Cards : public Publish {
 protected:
  // One call builds one direction: send applies to the whole list. The set names the groups whose
  // item lines are wanted, and by default none are.
  ui::TaskRows build(const std::vector<ui::TransferTask>& tasks, bool send,
                     const std::unordered_set<std::string>& expanded = {}) {
    return ui::task_rows(tasks, state.sessions, expanded, send, state);
  }
  // For lists that form a single group. A function that returns a value cannot use ASSERT, so a
  // wrong count is reported and the test goes on; the default row keeps front() from being called
  // on an empty vector.
  ui::TransferRow card(const std::vector<ui::TransferTask>& tasks, bool send = true) {
    auto rows = build(tasks, send);
    EXPECT_EQ(rows.cards.size(), 1u);
    return rows.cards.empty() ? ui::TransferRow{} : rows.cards.front();
  }
};

// All tasks of a case share the group "g", so several statuses compete for one card. A failed or a
// cancelling task outranks a complete one, whatever the direction. The direction changes the
// wording of a failure: "发送失败" for a sent card, "接收失败" for a received one.
TEST_F(Cards, TheGroupStatusAndItsTexts) {
  auto waiting = task("g", "等待对方接收", 1);
  waiting.location.clear();
  struct Case {
    const char* name;
    std::vector<ui::TransferTask> tasks;
    bool send;
    const char *status, *icon, *progress, *remaining, *speed;
  } cases[] = {
      {"only cancelled",
       {task("g", "已取消", 1)},
       true,
       "已取消",
       "waiting",
       "已取消",
       "已取消",
       "传输速度 0 MB/s"},
      {"complete and failed, sent",
       {task("g", "完成", 1), task("g", "失败", 2)},
       true,
       "失败",
       "failed",
       "发送失败",
       "失败",
       "传输速度 0 MB/s"},
      {"complete and failed, received",
       {task("g", "完成", 1), task("g", "失败", 2)},
       false,
       "失败",
       "failed",
       "接收失败",
       "失败",
       "传输速度 0 MB/s"},
      {"declined",
       {task("g", "接收方拒绝", 1)},
       true,
       "接收方拒绝",
       "failed",
       "接收方拒绝",
       "接收方拒绝",
       "传输速度 0 MB/s"},
      {"waiting without a rate",
       {waiting},
       true,
       "等待对方接收",
       "waiting",
       "等待传输开始",
       "剩余时间计算中",
       "传输速度 0 MB/s"},
      {"moving without a rate",
       {task("g", "传输中", 1)},
       true,
       "传输中",
       "transferring",
       "等待传输开始",
       "剩余时间计算中",
       "传输速度计算中"},
      {"cancelling",
       {task("g", "完成", 1), task("g", "正在取消…", 2)},
       true,
       "正在取消…",
       "transferring",
       "正在取消…",
       "正在取消…",
       "传输速度 0 MB/s"},
      {"all complete",
       {task("g", "完成", 1), task("g", "完成", 2)},
       true,
       "完成",
       "success",
       "等待传输开始",
       "已完成",
       "传输速度 0 MB/s"},
  };
  for (const auto& c : cases) {
    // The case name is added to each check, since a failure in the loop would otherwise not tell
    // which case it belongs to.
    auto row = card(c.tasks, c.send);
    EXPECT_EQ(row.status, c.status) << c.name;
    EXPECT_EQ(row.state_icon, c.icon) << c.name;
    EXPECT_EQ(row.progress_text, c.progress) << c.name;
    EXPECT_EQ(row.remaining_time, c.remaining) << c.name;
    EXPECT_EQ(row.speed, c.speed) << c.name;
    EXPECT_EQ(row.direction, c.send ? "sent" : "received") << c.name;
  }
}

// A staged send ends with its upload: the card keeps the complete state but says the package
// waits for its recipient, where a direct send says it is done, in either language.
TEST_F(Cards, AStagedSendWaitsForItsRecipientOnceUploaded) {
  auto staged = task("g", "完成", 1);
  staged.method = ui::TransferRoute::Staging;
  staged.total_bytes = staged.done_bytes = 4096;
  // Copied once the status and bytes are set, so the route is the one difference between the two
  // cards and must account for the different texts.
  auto direct = staged;
  direct.method = ui::TransferRoute::Direct;
  auto shown = card({staged});
  EXPECT_EQ(shown.status, "完成");
  EXPECT_EQ(shown.state_icon, "success");
  EXPECT_EQ(shown.detail.toStdString(), "仅对方设备可取");
  EXPECT_EQ(shown.remaining_time.toStdString(), "等待对方取件");
  EXPECT_EQ(card({direct}).remaining_time.toStdString(), "已完成");
  // From here the row is read from the published model after a pass, not from the builder's return
  // value.
  state.send_tasks = {staged};
  state.settings["language"] = "en";
  ASSERT_TRUE(ui::select_window_language("en"));
  pass();
  ASSERT_EQ(state.models.transfers->count(), 1);
  auto english = state.models.transfers->row(0);
  EXPECT_EQ(english.remaining_time.toStdString(), "Waiting for the recipient");
  EXPECT_EQ(english.detail.toStdString(), "Only the recipient's device can retrieve this");
  // The choice of window language is made through a free function that is not given the state, so
  // it is put back here for later tests that expect Chinese texts.
  ASSERT_TRUE(ui::select_window_language("zh-CN"));
}

TEST_F(Cards, SpeedOfAMeasuredRate) {
  struct Case {
    double rate;
    const char* speed;
  } cases[] = {
      {1536, "传输速度 2 KB/s"},   {1572864, "传输速度 1.5 MB/s"},
      {512.4, "传输速度 512 B/s"}, {1048576, "传输速度 1.0 MB/s"},
      {1024, "传输速度 1 KB/s"},   {1023.4, "传输速度 1023 B/s"},
      {-5, "传输速度 0 B/s"},      {std::nan(""), "传输速度 0 B/s"},
      {0, "传输速度 0 B/s"},
  };
  for (const auto& c : cases) {
    auto moving = task("g", "传输中", 1);
    // The samples amount to 1000 bytes in a second, yet the expected texts follow the speed set on
    // the next line. The number shown is the task's speed, not a rate worked out again from the
    // window.
    moving.throughput = measured();
    moving.speed = c.rate;
    EXPECT_EQ(card({moving}).speed, c.speed) << c.rate;
  }
}

// At one byte a second the bytes left equal the seconds left: for 61, 99939 of 100000 bytes are
// done and the card says 1 分 1 秒. From an hour upwards the seconds are dropped, so 11225 seconds
// become 3 小时 7 分.
TEST_F(Cards, RemainingTimeFromTheRateAndTheBytesLeft) {
  struct Case {
    uint64_t seconds_left;
    const char* remaining;
  } cases[] = {
      {3 * 3600 + 7 * 60 + 5, "剩余约 3 小时 7 分"},
      {3600, "剩余约 1 小时 0 分"},
      {61, "剩余约 1 分 1 秒"},
      {60, "剩余约 1 分 0 秒"},
      {59, "剩余约 59 秒"},
      {1, "剩余约 1 秒"},
  };
  for (const auto& c : cases) {
    auto moving = task("g", "传输中", 1);
    moving.throughput = measured();
    moving.speed = 1.0;
    moving.total_bytes = 100000;
    moving.done_bytes = 100000 - c.seconds_left;
    auto row = card({moving});
    EXPECT_EQ(row.remaining_time, c.remaining) << c.seconds_left;
    EXPECT_EQ(row.speed, "传输速度 1 B/s");
  }
  // A rate below one byte a second still rounds the time up.
  auto slow = task("g", "传输中", 1);
  slow.throughput = measured();
  // One byte is left, and at half a byte a second it takes 2 seconds. A rate raised to a whole
  // byte would give 1 秒 instead.
  slow.speed = 0.5;
  slow.total_bytes = 10;
  slow.done_bytes = 9;
  EXPECT_EQ(card({slow}).remaining_time, "剩余约 2 秒");
}

TEST_F(Cards, GroupsAreOrderedByTheirNewestTaskAndTasksByTime) {
  auto a1 = task("A", "传输中", 10, "a1");
  a1.partner = "甲";
  auto a2 = task("A", "传输中", 10, "a2");
  a2.partner = "乙";
  auto b = task("B", "传输中", 50, "b");
  auto a3 = task("A", "完成", 5, "a0");
  // The list is in neither time nor group order. A's newest time is 10 and B's is 50, so B comes
  // first although an A task opens the list.
  auto rows = build({a1, b, a2, a3}, true);
  ASSERT_EQ(rows.cards.size(), 2u);
  EXPECT_EQ(rows.cards[0].id, "B");
  EXPECT_EQ(rows.cards[1].id, "A");
  // Equal times keep their list order: the second of the two is the newest task.
  EXPECT_EQ(rows.cards[1].partner_name, "乙");
  // The start shown is that of the group's oldest task, 5, while the partner above comes from its
  // newest. The two fields of one card can therefore stem from different tasks.
  EXPECT_EQ(rows.cards[1].started_at.toStdString(), ui::format_timestamp(5, false));

  // A task added later to A moves its card to the top although A's first task is older.
  auto rows_after = build({a1, b, a2, a3, task("A", "传输中", 60)}, true);
  // A's newest time is now 60 against B's 50.
  EXPECT_EQ(rows_after.cards[0].id, "A");
}

TEST_F(Cards, ALanPartnerIsTranslatedOthersShownAsStored) {
  auto lan = task("g", "传输中", 1);
  lan.partner = "局域网设备";
  lan.method = ui::TransferRoute::Relay;
  auto row = card({lan});
  // The expected name comes from the same text lookup instead of being spelled out, so the check
  // follows the translation table.
  EXPECT_EQ(row.partner_name.toStdString(), ui::ui_text("zh-CN", "局域网设备"));
  EXPECT_EQ(row.method, "中继");
}

// Group "g" is built twice from the same task, first closed and then expanded. The closed card
// already reports its item count and detail height, so it can offer to expand; only the lines
// themselves are held back.
TEST_F(Cards, TheItemLineIsListedOnlyUnderAnExpandedCard) {
  auto moving = task("g", "传输中", 1, "movie.mkv");
  moving.total_bytes = 2048;
  moving.done_bytes = 1024;
  moving.id = 7;
  auto closed = build({moving}, true);
  ASSERT_EQ(closed.cards.size(), 1u);
  EXPECT_TRUE(closed.cards[0].can_expand);
  EXPECT_EQ(closed.cards[0].item_count, 1);
  EXPECT_EQ(closed.cards[0].detail_height, 72);
  EXPECT_FALSE(closed.cards[0].expanded);
  EXPECT_TRUE(closed.items.empty());
  // This has to be checked before the expanded build below, whose line does carry an icon.
  EXPECT_TRUE(state.file_icon_cache.empty()) << "a closed card's line is not drawn";

  auto open = build({moving}, true, {"g"});
  EXPECT_TRUE(open.cards[0].expanded);
  ASSERT_EQ(open.items.size(), 1u);
  const auto& line = open.items[0];
  EXPECT_EQ(line.name, "movie.mkv");
  // 1024 of 2048 bytes is one half. The same share appears as text here, as a bare number in
  // progress_percent and as 0.5 in fraction_done.
  EXPECT_EQ(line.detail, "1.0 KB / 2.0 KB · 50%");
  EXPECT_EQ(line.progress_percent, "50");
  EXPECT_FLOAT_EQ(line.fraction_done, 0.5f);
  EXPECT_EQ(line.kind, "file");
  EXPECT_EQ(line.path, "/nowhere/movie.mkv");
  EXPECT_EQ(line.row_height, 34);
  EXPECT_EQ(line.row_id, "g");
  EXPECT_EQ(line.state_icon, "transferring");
  EXPECT_EQ(line.status, "传输中");
  EXPECT_FALSE(line.can_open);
  // The icon theme's picture of a video file.
  EXPECT_TRUE(line.has_shell_icon);
  EXPECT_FALSE(line.shell_icon.isNull());

  // Every task ended: no line at all.
  auto ended = build({task("g", "完成", 1)}, true, {"g"});
  // The group is still passed as expanded, so it is the missing unfinished task that leaves the
  // card without lines, count and height.
  EXPECT_FALSE(ended.cards[0].can_expand);
  EXPECT_EQ(ended.cards[0].item_count, 0);
  EXPECT_EQ(ended.cards[0].detail_height, 0);
  EXPECT_TRUE(ended.items.empty());
}

// The kind decides where a line's name comes from. Text and images get a fixed name, while files
// show the task's title, which for a batch is already the item count. The staging case shows its
// status as the detail in place of the kind.
TEST_F(Cards, TheItemLinesNameAndDetailByKind) {
  struct Case {
    ui::ContentKind kind;
    bool batch;
    ui::TransferRoute method;
    const char *name, *detail, *kind_word;
  } cases[] = {
      {ui::ContentKind::Text, false, ui::TransferRoute::Direct, "文本消息", "文本", "text"},
      {ui::ContentKind::Image, false, ui::TransferRoute::Direct, "剪贴板图片", "剪贴板图片",
       "image"},
      {ui::ContentKind::File, false, ui::TransferRoute::Direct, "report.pdf", "文件", "file"},
      {ui::ContentKind::File, true, ui::TransferRoute::Direct, "3 个项目", "文件", "file"},
      {ui::ContentKind::File, false, ui::TransferRoute::Staging, "report.pdf",
       "正在打包并加密暂存内容", "file"},
  };
  for (const auto& c : cases) {
    auto item = task(
        "g", c.method == ui::TransferRoute::Staging ? "正在打包并加密暂存内容" : "等待对方接收", 1,
        "report.pdf");
    // Each task starts out titled "report.pdf", so the text and image cases also show that their
    // title is passed over.
    item.kind = c.kind;
    item.batch = c.batch;
    item.method = c.method;
    if (c.batch) item.title = "3 个项目";
    auto rows = build({item}, true, {"g"});
    ASSERT_EQ(rows.items.size(), 1u) << c.name;
    EXPECT_EQ(rows.items[0].name, c.name);
    EXPECT_EQ(rows.items[0].detail, c.detail) << c.name;
    EXPECT_EQ(rows.items[0].kind, c.kind_word) << c.name;
    EXPECT_EQ(rows.items[0].progress_percent, "0") << c.name;
  }
}

// The tasks are numbered 1 to 4 by age, and the paths are real ones in a temporary folder, because
// the choice depends on what exists on disk. An existing top-level folder wins even when it is the
// oldest; without one, the newest file that still exists is taken.
TEST_F(Cards, AReceiveCardOpensTheNewestCompletedLocationThatExists) {
  test_support::TempDir dir;
  const std::string folder = std::string(dir.path()) + "/photos";
  const std::string file = std::string(dir.path()) + "/a.txt";
  test_support::write_file(file, "x");
  std::filesystem::create_directories(folder);

  auto folder_task = task("g", "完成", 1, "photos");
  folder_task.kind = ui::ContentKind::Folder;
  folder_task.location = folder;
  auto file_task = task("g", "完成", 2, "a.txt");
  file_task.location = file;
  auto gone = task("g", "完成", 3, "b.txt");
  // This path is never created. In the second case the task is newer than a.txt, 3 against 2, and
  // must be passed over for it.
  gone.location = std::string(dir.path()) + "/gone.txt";
  auto nested = task("g", "完成", 4, "photos/sub");
  nested.kind = ui::ContentKind::Folder;
  // The folder named here exists and its task is the newest, so choosing it would show up as a
  // different path. It is passed over because its title, "photos/sub", lies inside another folder.
  nested.location = std::string(dir.path());

  struct Case {
    const char* name;
    std::vector<ui::TransferTask> tasks;
    bool send;
    std::string path;
  } cases[] = {
      {"a folder before newer files", {folder_task, file_task, gone, nested}, false, folder},
      {"the newest existing file", {file_task, gone}, false, file},
      {"nothing on disk", {gone}, false, ""},
      {"a send card never", {folder_task, file_task}, true, ""},
  };
  for (const auto& c : cases) {
    auto row = card(c.tasks, c.send);
    EXPECT_EQ(row.path.toStdString(), c.path) << c.name;
    // The path and the flag go together: an empty path means there is nothing to open.
    EXPECT_EQ(row.can_open_location, !c.path.empty()) << c.name;
  }
}

TEST_F(Cards, FolderCardsCountFiles) {
  // Only two files of the folder have tasks of their own below, so the 3 in the expected total can
  // come from nowhere but this session entry.
  state.sessions["recv:1"].folders["photos"].item_count = 3;
  auto folder = task("recv:1", "传输中", 1, "photos");
  folder.kind = ui::ContentKind::Folder;
  folder.location.clear();
  auto rows =
      build({folder, task("recv:1", "完成", 2, "photos/a.jpg"),
             task("recv:1", "传输中", 3, "photos/b.jpg"), task("recv:1", "完成", 4, "x.txt")},
            false);
  ASSERT_EQ(rows.cards.size(), 1u);
  const auto& row = rows.cards[0];
  EXPECT_TRUE(row.counts_items);
  EXPECT_EQ(row.total_count, "4");      // the loose file and the folder's three
  EXPECT_EQ(row.completed_count, "2");  // x.txt and photos/a.jpg
  EXPECT_EQ(row.remaining_count, "2");
  // 2 of 4 files. Such a card measures its progress in files, so progress_total below is a file
  // count and not a number of bytes.
  EXPECT_FLOAT_EQ(row.fraction_done, 0.5f);
  EXPECT_FLOAT_EQ(row.progress_total, 4.0f);
  // The summary counts the file tasks in the list, a.jpg, b.jpg and x.txt, and not the 4 files of
  // the total above.
  EXPECT_EQ(row.summary, "文件 3 个 · 文件夹 1 个");
  EXPECT_EQ(row.progress_text, "等待传输开始");
  EXPECT_TRUE(row.show_progress);
  EXPECT_EQ(row.detail, "传输中");
}

// Counted in one walk of the tasks: a file counts for the folder around it at any depth, a name
// that only begins like a folder's is no file of it, and a folder's own row can count more.
TEST_F(Cards, FolderCountsByPathNotByNamePrefix) {
  // photos2 has no task of its own and a stated count of 0, yet two of its files are listed. It
  // must count as 2, so a stated count does not lower what the list shows.
  state.sessions["recv:1"].folders["photos2"].item_count = 0;
  auto folder = task("recv:1", "传输中", 1, "photos");
  folder.kind = ui::ContentKind::Folder;
  folder.location.clear();
  // The folder's row says 3 of 4 files are done while the list holds just one of them,
  // photos/deep/a.jpg. The row's larger numbers are used, and that file is not added on top.
  folder.total_files = 4;
  folder.done_files = 3;
  // The list holds another group's row between them, and rows out of their start order.
  auto rows = build(
      {folder, task("recv:1", "传输中", 9, "photos2/d.jpg"), task("other", "完成", 2, "o.txt"),
       task("recv:1", "完成", 3, "photos2/c.jpg"), task("recv:1", "完成", 2, "photos/deep/a.jpg"),
       task("recv:1", "完成", 4, "photosx.txt")},
      false);
  ASSERT_EQ(rows.cards.size(), 2u);
  const auto& row = rows.cards[0];
  EXPECT_EQ(row.id, "recv:1");
  // photosx.txt, the four files photos' row counts and both of photos2.
  EXPECT_EQ(row.total_count, "7");
  // photosx.txt, the three photos' row counts done and photos2/c.jpg.
  EXPECT_EQ(row.completed_count, "5");
  EXPECT_EQ(row.remaining_count, "2");
  // Four file tasks are listed for this group. The second folder is photos2, known from the
  // session alone.
  EXPECT_EQ(row.summary, "文件 4 个 · 文件夹 2 个");
  EXPECT_EQ(row.status, "传输中");
  // o.txt stands in the middle of the other group's rows and must count for its own card only.
  EXPECT_EQ(rows.cards[1].total_count, "1");
  EXPECT_EQ(rows.cards[1].completed_count, "1");
}

TEST_F(Cards, ASendSessionCountsItsBytesAndShowsItsActivity) {
  // The key equals the task's group, which ties the session to the card. This is a reference into
  // state.sessions, so the change further down reaches the second card without being stored again.
  auto& session = state.sessions["send:1"];
  session.group = "send:1";
  session.total_bytes = 1000;
  session.transferred_bytes = 250;
  session.activity_text = "  正在发送 a.bin \n";
  auto moving = task("send:1", "传输中", 1);
  moving.total_bytes = 1000;
  auto row = card({moving});
  // 250 of 1000 bytes is 25%. Without folders the card counts bytes, so progress_total is 1000
  // here.
  EXPECT_EQ(row.progress_text, "已传 250 B / 1000 B · 总进度 25%");
  EXPECT_FLOAT_EQ(row.fraction_done, 0.25f);
  EXPECT_FLOAT_EQ(row.progress_total, 1000.0f);
  // The spaces and the line break around the activity text are trimmed.
  EXPECT_EQ(row.detail, "正在发送 a.bin");
  EXPECT_EQ(row.summary, "文件 1 个 · 共 1000 B");

  // Finished, the card counts everything and the activity gives way.
  moving.status = ui::TaskStatus::Complete;
  // Left short of the total on purpose: a complete card that still trusted the session would stop
  // at 90%.
  session.transferred_bytes = 900;
  row = card({moving});
  EXPECT_EQ(row.progress_text, "已传 1000 B / 1000 B · 总进度 100%");
  EXPECT_EQ(row.detail, "完成");
  EXPECT_EQ(row.completed_count, "1");
}

TEST_F(Cards, AFailedStagingCardTellsTheNewestError) {
  auto first = task("g", "失败", 1);
  first.method = ui::TransferRoute::Staging;
  first.error = "旧的错误";
  auto second = task("g", "失败", 2);
  second.method = ui::TransferRoute::Staging;
  second.error = "服务器拒绝了上传";
  // Both tasks failed with a reason of their own, and the one that started later, 2 against 1, is
  // told.
  EXPECT_EQ(card({first, second}).detail, "服务器拒绝了上传");
  second.error.clear();
  first.error.clear();
  // With no reason left, the detail falls back to the general failure text of the direction.
  EXPECT_EQ(card({first, second}).detail, "发送失败");
}

// A failed card shows no progress; its detail is still the reason the engine gave.
TEST_F(Cards, AFailedCardTellsItsReason) {
  auto failed = task("g", "失败", 1);
  failed.error = "folder transfer does not follow symbolic links: /home/u/d/dangling_link";
  // The complete task is newer than the failed one, so the reason has to be sought among the
  // failed tasks and not taken from the newest.
  auto done = task("g", "完成", 2);
  for (bool send : {true, false}) {
    ui::TransferRow row = card({failed, done}, send);
    EXPECT_FALSE(row.show_progress);
    EXPECT_EQ(row.detail.toStdString(), failed.error);
  }
  failed.error.clear();
  EXPECT_EQ(card({failed}, true).detail, "发送失败");
  EXPECT_EQ(card({failed}, false).detail, "接收失败");
}

// The task of an accepted request keeps "来自：{}" in its source form; the card translates it.
TEST_F(Cards, TheAcceptedRequestsTaskIsNamedInTheWindowsLanguage) {
  // Only the setting changes and select_window_language is not called, so the title must be
  // translated by the state's language.
  state.settings["language"] = "en";
  auto placeholder = task("g", "已接受，等待文件", 0);
  placeholder.title = ui::from_peer_title("Phone");
  placeholder.location.clear();
  auto rows = build({placeholder}, false, {"g"});
  ASSERT_EQ(rows.items.size(), 1u);
  EXPECT_EQ(rows.items[0].name, "From: Phone");
}

TEST_F(Cards, TextAndImageParts) {
  auto text = task("g", "完成", 1, "文本消息");
  text.kind = ui::ContentKind::Text;
  text.total_bytes = 12;
  auto image = task("g", "完成", 2, "剪贴板图片");
  image.kind = ui::ContentKind::Image;
  image.total_bytes = 2048;
  // Counted as the request counts them: a text and an image are no files.
  EXPECT_EQ(card({text, image}).summary, "文本 12 B · 图片 1 张 · 共 2.0 KB");
  auto file = task("g", "完成", 3, "a.bin");
  file.total_bytes = 1024;
  EXPECT_EQ(card({text, image, file}).summary, "文本 12 B · 图片 1 张 · 文件 1 个 · 共 3.0 KB");
  auto placeholder = task("g", "等待对方接收", 1);
  placeholder.location.clear();
  // A waiting task without a location adds no part to the summary, which then says that the
  // content is still awaited.
  EXPECT_EQ(card({placeholder}).summary, "等待传输内容");
}

// Needs no fixture, since the icon depends on the status alone. A task being cancelled still
// counts as moving, while a cancelled one shares the waiting icon with a task that has no status.
TEST(TransferStateIcon, ByStatus) {
  using S = ui::TaskStatus;
  struct Icon {
    S status;
    const char* icon;
  } icons[] = {{S::Complete, "success"},
               {S::Failed, "failed"},
               {S::Declined, "failed"},
               {S::Transferring, "transferring"},
               {S::RelaySending, "transferring"},
               {S::RelayReceiving, "transferring"},
               {S::Cancelling, "transferring"},
               {S::Cancelled, "waiting"},
               {S::AwaitingConnection, "waiting"},
               {S::None, "waiting"}};
  for (const auto& c : icons)
    EXPECT_EQ(ui::transfer_state_icon(c.status), c.icon) << ui::status_text(c.status);
}

// Here both lists go through a whole pass, and the order is read back from the model. In the
// second case send:A has tasks at 10 and 300; the 300 puts it before recv:C at 250 and send:B at
// 200.
TEST_F(Publish, CardsOfBothDirectionsAreMergedNewestGroupFirst) {
  struct Case {
    const char* name;
    std::vector<ui::TransferTask> sends, receives;
    std::vector<std::string> order;
    int send_items;
  } cases[] = {
      {"a send after a receive",
       {task("send:2", "传输中", 200)},
       {task("lan-recv:1:1", "传输中", 100)},
       {"send:2", "lan-recv:1:1"},
       1},
      {"a group's newest task decides",
       {task("send:A", "完成", 10), task("send:B", "传输中", 200), task("send:A", "传输中", 300)},
       {task("recv:C", "传输中", 250)},
       {"send:A", "recv:C", "send:B"},
       1},
      {"equal times: the send first",
       {task("send:1", "传输中", 500)},
       {task("recv:1", "传输中", 500)},
       {"send:1", "recv:1"},
       0},
      {"no tasks", {}, {}, {}, 0},
  };
  // The cases share one state, so each pass meets the models filled by the one before. The empty
  // case stands last and shows that old cards and lines are taken out again.
  for (const auto& c : cases) {
    state.send_tasks = c.sends;
    state.receive_tasks = c.receives;
    // Only send groups are expanded, hence no receive lines in any case. send:A gives one line,
    // not two, because its complete task has none, and send:B stays closed.
    state.expanded_send_groups = {"send:2", "send:A"};
    pass();
    std::vector<std::string> order;
    for (int k = 0; k < state.models.transfers->count(); ++k)
      order.push_back(state.models.transfers->row(k).id.toStdString());
    EXPECT_EQ(order, c.order) << c.name;
    EXPECT_EQ(state.models.send_task_items->count(), c.send_items) << c.name;
    EXPECT_EQ(state.models.receive_task_items->count(), 0) << c.name;
  }
}

}  // namespace
}  // namespace publish_test
