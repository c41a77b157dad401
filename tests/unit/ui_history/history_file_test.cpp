// "history.tsv" on real files: the exact bytes of a line, loading old and damaged files with their
// repairs, and writes that never lose the old file.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/history/history_details.h"
#include "ui/history/history_file.h"
#include "ui/state/app_state.h"
#include "util/encoding.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Typed by hand from the field values below, not produced by the code under test.
const std::string kGoldenLine =
    "MTc2NTAwMDAwMDEyMw|c2VudA|YmF0Y2g|MiDkuKrpobnnm64|5Y-R6YCB5oiQ5Yqf|L2hvbWUvdQ|dHJ1ZQ|"
    "6YWN5a-556CBIEFCMTJDRA|MjA0OA|TWFjICJtaW5pIg|WyLmiqXlkYoucGRmIiwi5paH5pys5raI5oGvIl0|"
    "W3sia2luZCI6ImZpbGUiLCJuYW1lIjoi5oql5ZGKLnBkZiIsIm9yaWdpbmFsTmFtZSI6IiIsInBhdGgiOiIvaG9tZS91"
    "L-aKpeWRii5wZGYiLCJ0ZXh0IjoiIn0seyJraW5kIjoidGV4dCIsIm5hbWUiOiLmlofmnKzmtojmga8iLCJvcmlnaW5h"
    "bE5hbWUiOiIiLCJwYXRoIjoiIiwidGV4dCI6IuesrOS4gOihjFxuXCLlvJXlj7dcIiJ9XQ|ZmFsc2U|ZmFsc2U|"
    "cmVjb3JkLTE3NjUwMDAwMDAxMjMtMQ|QUIxMkNE|";

// The record that kGoldenLine has to load as and be written from, so a change to the stored fields
// means changing both by hand. Members not assigned here keep their defaults.
ui::TransferRecord golden_record() {
  ui::TransferRecord r;
  r.time_ms = 1765000000123;
  r.direction = ui::TransferDirection::Sent;
  r.kind = "batch";
  r.title = "2 个项目";
  r.status = "发送成功";
  r.location = "/home/u";
  r.success = true;
  r.target = "配对码 AB12CD";
  r.bytes = 2048;
  r.peer = "Mac \"mini\"";
  r.item_names = {"报告.pdf", "文本消息"};
  r.items = {{"报告.pdf", "", "file", "/home/u/报告.pdf", ""},
             {"文本消息", "", "text", "", "第一行\n\"引号\""}};
  r.id = "record-1765000000123-1";
  r.peer_endpoint_id = "AB12CD";
  return r;
}

// The base64url alphabet holds neither '|' nor LF, so a value containing one of them, such as the
// two-line item text above, cannot break a line apart.
std::string field(std::string_view value) {
  return util::base64url_encode(value);
}

// The number of values is the number of fields, which lets callers build the shorter layouts too:
// {"1", "2"} gives two fields and one '|'. An empty value stays as an empty field, so a list
// ending in "" gives a line ending in '|'.
std::string line_of(const std::vector<std::string>& values) {
  std::string line;
  for (size_t i = 0; i < values.size(); ++i) line += (i ? "|" : "") + field(values[i]);
  return line;
}

// Empty pieces are kept and the result has at least one element: "" gives {""} and "a|" gives
// {"a", ""}. The size checks below rely on this, since an LF after the last line would count as
// one more line.
std::vector<std::string> split(const std::string& text, char c) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = text.find(c, start)) != std::string::npos; start = at + 1)
    out.push_back(text.substr(start, at - start));
  out.push_back(text.substr(start));
  return out;
}

// The state has a fixed clock and an empty history; the test decides when load_history reads the
// folder, so it can put a file there first.
ui::AppState state_in(const fs::path& dir) {
  ui::AppState state;
  state.data_dir = dir;
  state.clock.wall_ms = [] { return uint64_t(1'797'000'000'000); };
  return state;
}

fs::path history_path(const fs::path& dir) {
  return dir / "history.tsv";
}

TEST(HistoryFile, GoldenLineRoundTripsByteForByte) {
  TempDir dir;
  write_file(history_path(dir.path()), kGoldenLine);
  ui::AppState state = state_in(dir.path());
  state.load_history();
  ASSERT_EQ(state.history.size(), 1u);
  EXPECT_EQ(state.history[0], golden_record());
  // Loading a sent record repairs nothing, so nothing was written.
  EXPECT_EQ(read_file(history_path(dir.path())), kGoldenLine);

  // Saving straight after the load sends the parsed record through the writer, so a difference
  // between reading and writing shows up as changed bytes.
  state.persist_history();
  EXPECT_EQ(read_file(history_path(dir.path())), kGoldenLine);
  EXPECT_EQ(ui::history_line(golden_record()), kGoldenLine);
  // The mask leaves out the set-id and sticky bits; what remains must be 0600, readable and
  // writable by the owner and closed to group and others.
  EXPECT_EQ(fs::status(history_path(dir.path())).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // Two records: one LF between them, none after the last; an empty history is an empty file.
  state.history.push_back(golden_record());
  // Both copies carry the same id and are written as they are. Repeated ids are renamed on loading
  // instead, as the last case of LineRules shows.
  state.persist_history();
  EXPECT_EQ(read_file(history_path(dir.path())), kGoldenLine + "\n" + kGoldenLine);
  state.history.clear();
  state.persist_history();
  // Existence is checked apart from the content: clearing the history must leave a file of zero
  // bytes, not remove it.
  EXPECT_TRUE(fs::exists(history_path(dir.path())));
  EXPECT_EQ(read_file(history_path(dir.path())), "");
}

// A received record whose single name is not the name its existing location has now.
std::string repairable_line(const fs::path& saved, size_t number) {
  // Title, status and the one item name say report.pdf while the saved path passed in ends in
  // report (1).pdf, and the items list is empty, so a repair has all four to put right.
  return line_of({std::to_string(1000 + number), "received", "file", "report.pdf", "report.pdf",
                  saved.string(), "true", "Laptop", "10", "Laptop", "[\"report.pdf\"]", "[]",
                  "false", "false", "", "", ""});
}

// 600 lines as earlier versions and damage left them: CRLF endings, short and blank lines, padded
// and foreign-alphabet fields, repeated ids, a record to repair near the end.
std::string old_file(const fs::path& saved, bool with_repair) {
  std::vector<std::string> lines;
  for (size_t n = 0; n < 600; ++n) {
    std::string time = std::to_string(1000 + n);
    if (n == 0) {
      // Fewer than the eight fields a record needs, so the line is dropped, but it still uses up
      // number 0.
      lines.push_back(line_of({time, "sent", "file", "short", "x"}));  // 5 fields
    } else if (n == 1) {
      lines.push_back("");
    } else if (n == 597 && with_repair) {
      // Replaces the third "same" line, so this branch has to come before the range test below.
      // With it the file holds that id twice, without it three times.
      lines.push_back(repairable_line(saved, n));
    } else if (n == 590) {
      // A padded title and a field in the standard alphabet drop out; the rest move up.
      lines.push_back(line_of({time, "sent"}) + "|YQ==|" + field("file") + "|a+b/|" +
                      line_of({"moved", "", "true", "Desk", "7"}));
    } else if (n >= 595 && n <= 597) {
      // No item names and an item without a "name" leave the loader nothing but the title "dup" to
      // name the content by.
      lines.push_back(line_of({time, "sent", "file", "dup", "", "", "false", "Desk", "1", "Desk",
                               "[]", "[{\"kind\":\"file\"}]", "true", "false", "same"}));
    } else if (n % 2 == 0) {
      // 14 fields: written before records had ids; a foreign character in the peer.
      lines.push_back(line_of({time, "sent", "file", "f" + time, "发送成功", "/tmp/f", "true",
                               "Desk", "5", "Deskü", "[\"f\"]", "[]", "false", "false"}));
    } else {
      // Eight fields are the least that still make a record; bytes, peer, item names and id are
      // left for the loader to fill in.
      lines.push_back(line_of({time, "received", "text", "文本消息", "hello", "", "true", "Desk"}));
    }
  }
  std::string text;
  // The last line ends in CRLF as well, so the final CR is followed by an LF and is stripped with
  // it, unlike the lone CR in LineRules.
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

TEST(HistoryFile, OldFileLoadsItsNewest500AndIsRewrittenOnlyAfterARepair) {
  for (bool with_repair : {true, false}) {
    SCOPED_TRACE(with_repair ? "with a record to repair" : "nothing to repair");
    TempDir dir;
    fs::path saved = fs::path(dir.path()) / "Downloads" / "report (1).pdf";
    // The repair depends on a file that exists at the recorded location, so it has to be on disk
    // before load_history runs.
    write_file(saved, "pdf");
    std::string text = old_file(saved, with_repair);
    write_file(history_path(dir.path()), text);
    ui::AppState state = state_in(dir.path());
    state.load_history();

    // 598 records (lines 0 and 1 are skipped yet numbered); the newest 500 are lines 100..599.
    ASSERT_EQ(state.history.size(), 500u);
    EXPECT_EQ(state.history.front().id, "legacy-100");
    EXPECT_EQ(state.history.front().time_ms, 1100u);
    EXPECT_EQ(state.history.back().id, "legacy-599");
    const ui::TransferRecord& eight = state.history.back();  // line 599: exactly 8 fields
    EXPECT_EQ(eight.bytes, 0u);
    EXPECT_EQ(eight.peer, "未知");
    // With no stored names, the title of the record stands in as its single item name.
    EXPECT_EQ(eight.item_names, std::vector<std::string>{"文本消息"});
    EXPECT_TRUE(eight.items.empty());
    EXPECT_FALSE(eight.cancelled);

    // Times are unique in this file, so one time picks one record. A missing time is reported as a
    // failure and the first record returned, which keeps the reference valid because the list was
    // asserted to hold 500.
    auto by_time = [&](uint64_t time) -> const ui::TransferRecord& {
      for (const auto& r : state.history)
        if (r.time_ms == time) return r;
      ADD_FAILURE() << "no record at " << time;
      return state.history.front();
    };
    // Ten fields were written and two drop out, leaving time, sent, file, moved, "", true, Desk,
    // 7. That is still eight, so the line remains a record, with the later values read two places
    // earlier than they were stored.
    const ui::TransferRecord& moved = by_time(1590);
    EXPECT_EQ(moved.kind, "file");
    EXPECT_EQ(moved.title, "moved");
    EXPECT_EQ(moved.location, "true");
    EXPECT_FALSE(moved.success);  // "Desk" moved into the success field
    EXPECT_EQ(moved.id, "legacy-590");
    EXPECT_EQ(by_time(1100).peer, "Deskü");
    EXPECT_EQ(by_time(1595).id, "same");
    EXPECT_EQ(by_time(1596).id, "same-1");
    EXPECT_TRUE(by_time(1596).items.empty());  // the item lacks its "name"
    EXPECT_EQ(by_time(1596).item_names, std::vector<std::string>{"dup"});
    // Without a repair the file must keep its bytes, although ids such as legacy-100 and same-1
    // were given out in memory. Those come from line numbers and order, so the next load of the
    // same file arrives at them again.
    if (!with_repair) {
      EXPECT_EQ(by_time(1597).id, "same-2");
      EXPECT_EQ(read_file(history_path(dir.path())), text);
      continue;
    }
    const ui::TransferRecord& repaired = by_time(1597);
    EXPECT_EQ(repaired.title, "report (1).pdf");
    EXPECT_EQ(repaired.status, "report (1).pdf");
    EXPECT_EQ(repaired.item_names, std::vector<std::string>{"report (1).pdf"});
    ASSERT_EQ(repaired.items.size(), 1u);
    // The name on disk becomes the item's name, and the earlier report.pdf is kept as its original
    // name.
    EXPECT_EQ(repaired.items[0],
              (ui::HistoryItemRecord{"report (1).pdf", "report.pdf", "file", saved.string(), ""}));

    std::string rewritten = read_file(history_path(dir.path()));
    EXPECT_FALSE(rewritten.ends_with("\n"));
    EXPECT_EQ(rewritten.find('\r'), std::string::npos);
    auto lines = split(rewritten, '\n');
    ASSERT_EQ(lines.size(), 500u);
    // Records that came from 8 or 14 fields are written with the full 17, so a rewritten file has
    // one layout throughout.
    for (const auto& line : lines) EXPECT_EQ(split(line, '|').size(), 17u);
    // What was written loads as the same records, with nothing more to repair.
    ui::LoadedHistory again = ui::parse_history_text(rewritten);
    EXPECT_FALSE(again.repaired);
    EXPECT_EQ(again.records, state.history);
  }
}

TEST(HistoryFile, LineRules) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> ids;
  };
  std::string eight = line_of({"5", "sent", "file", "t", "d", "", "true", "T"});
  std::string with_id = line_of({"5", "sent", "file", "t", "d", "", "true", "T", "1", "P", "[]",
                                 "[]", "false", "false", "x"});
  // A case names the ids expected after parsing, which shows both the lines that became records
  // and the numbers they got. In the lone CR case the eighth field no longer decodes and drops
  // out, leaving seven, so there is no record at all.
  Case cases[] = {
      {"final LF loads as without", eight + "\n" + eight + "\n", {"legacy-0", "legacy-1"}},
      {"without final LF", eight + "\n" + eight, {"legacy-0", "legacy-1"}},
      {"blank and short lines keep their numbers",
       "\n" + line_of({"1", "2"}) + "\n" + eight,
       {"legacy-2"}},
      {"a CR on a last line without LF stays and spoils its field", eight + "\r", {}},
      {"three equal ids", with_id + "\n" + with_id + "\n" + with_id, {"x", "x-1", "x-2"}},
  };
  for (const auto& c : cases) {
    auto loaded = ui::parse_history_text(c.text);
    std::vector<std::string> ids;
    for (const auto& r : loaded.records) ids.push_back(r.id);
    EXPECT_EQ(ids, c.ids) << c.name;
  }
  struct Time {
    const char* text;
    uint64_t value;
  };
  // A leading plus is accepted. A minus, trailing letters, an empty field and a value one above
  // UINT64_MAX read as 0, with no wrapping and no partial 7 from "7x", and the record itself is
  // kept.
  for (Time t : {Time{"+7", 7}, Time{"-7", 0}, Time{"18446744073709551615", UINT64_MAX},
                 Time{"18446744073709551616", 0}, Time{"7x", 0}, Time{"", 0}}) {
    auto loaded = ui::parse_history_text(line_of({t.text, "a", "b", "c", "d", "e", "f", "g"}));
    ASSERT_EQ(loaded.records.size(), 1u);
    EXPECT_EQ(loaded.records[0].time_ms, t.value) << t.text;
  }
}

// The direction field: each direction's word reads back as that direction, and a word this
// version does not know keeps its record, counts as neither way and is written back unchanged.
TEST(HistoryFile, DirectionWordsReadIntoTheTypeAndWriteBackAsStored) {
  using D = ui::TransferDirection;
  for (D direction : {D::Sent, D::Received, D::Other})
    EXPECT_EQ(ui::direction_from_word(ui::direction_word(direction)), direction);
  struct Case {
    std::string word;
    D direction;
    bool in_sent, in_received;
  };
  const Case cases[] = {
      {"sent", D::Sent, true, false},   {"received", D::Received, false, true},
      {"Sent", D::Other, false, false}, {"incoming", D::Other, false, false},
      {"", D::Other, false, false},     {"发送", D::Other, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // Written with all 17 fields, because history_line would fill out a shorter line and the
    // comparison below would then fail for a reason unrelated to the direction.
    const std::string line = line_of({"5", c.word, "file", "t", "d", "", "true", "T", "1", "P",
                                      "[\"t\"]", "[]", "false", "false", "id", "", ""});
    auto loaded = ui::parse_history_text(line);
    ASSERT_EQ(loaded.records.size(), 1u);
    const ui::TransferRecord& record = loaded.records[0];
    EXPECT_EQ(record.direction, c.direction);
    // Four different words load as Other, so the enum value alone could not give this text back;
    // the word itself has to travel with the record.
    EXPECT_EQ(ui::history_line(record), line);
    EXPECT_EQ(ui::history_record_is_visible(loaded.records, "all", "", record), true);
    EXPECT_EQ(ui::history_record_is_visible(loaded.records, "sent", "", record), c.in_sent);
    EXPECT_EQ(ui::history_record_is_visible(loaded.records, "received", "", record), c.in_received);
  }
}

TEST(HistoryFile, AppendingGivesIdsAndKeepsTheNewest500) {
  TempDir dir;
  ui::AppState state = state_in(dir.path());
  // Fills the list exactly to its limit, so the next append has to push out old-0.
  for (int i = 0; i < 500; ++i) {
    ui::TransferRecord r;
    r.time_ms = 42;
    r.id = "old-" + std::to_string(i);
    state.history.push_back(r);
  }
  state.expanded_history = {"old-0"};
  state.selected_history = {"old-0", "old-1"};
  // The request names just the entry about to fall out, and must be withdrawn with it. The
  // selection also holds old-1, which has to survive.
  state.pending_history_delete = ui::HistoryDeleteRequest{false, {"old-0"}};
  ui::TransferRecord fresh;
  fresh.time_ms = 42;
  state.append_record(fresh);
  EXPECT_EQ(state.history.size(), 500u);
  EXPECT_EQ(state.history.front().id, "old-1");
  EXPECT_EQ(state.history.back().id, "record-42-1");
  EXPECT_TRUE(state.expanded_history.empty());
  EXPECT_EQ(state.selected_history, std::unordered_set<std::string>{"old-1"});
  EXPECT_FALSE(state.pending_history_delete.has_value());
  // The same time again takes the next number, so two records of one millisecond still have
  // different ids.
  state.append_record(fresh);
  EXPECT_EQ(state.history.back().id, "record-42-2");
  EXPECT_EQ(split(read_file(history_path(dir.path())), '\n').size(), 500u);
}

TEST(HistoryFile, UnreadableFileIsSetAsideIntact) {
  for (bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "a folder in its place" : "not UTF-8");
    TempDir dir;
    // The byte 0xff cannot occur in UTF-8. The intact first line does not rescue the file: nothing
    // is loaded from it, and the whole file is moved aside.
    std::string bytes = kGoldenLine + "\n\xff\xfe broken";
    if (directory) {
      fs::create_directories(history_path(dir.path()) / "inner");
    } else {
      write_file(history_path(dir.path()), bytes);
    }
    ui::AppState state = state_in(dir.path());
    state.load_history();
    EXPECT_TRUE(state.history.empty());
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      if (entry.path().filename().string().starts_with("history.tsv.unreadable-"))
        aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    // The suffix depends on the time, so the length is compared and not the digits.
    EXPECT_EQ(aside[0].filename().string().size(),
              std::string("history.tsv.unreadable-20261216-155500").size());
    if (directory) {
      EXPECT_TRUE(fs::is_directory(aside[0] / "inner"));
    } else {
      EXPECT_EQ(read_file(aside[0]), bytes);
    }
    ui::TransferRecord r;
    r.direction = ui::TransferDirection::Sent;
    state.append_record(r);
    // The new file holds the appended record and nothing of the old content, which remains in the
    // file set aside.
    EXPECT_EQ(split(read_file(history_path(dir.path())), '\n').size(), 1u);
    if (!directory) {
      EXPECT_EQ(read_file(aside[0]), bytes);
    }
  }
}

// In a child with a mount namespace of its own: the data folder on a 64 KiB tmpfs that is full
// when the history is saved. The exit code says what went wrong.
int save_onto_full_disk(const fs::path& dir, const std::string& old_text) {
  if (unshare(CLONE_NEWNS) != 0) return 10;
  // A new mount namespace starts with the propagation settings of the old one. Making the whole
  // tree private first keeps the tmpfs from showing up outside the child.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 11;
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) return 12;
  write_file(history_path(dir), old_text);
  if (read_file(history_path(dir)) != old_text) return 13;
  {
    std::ofstream filler(dir / "filler", std::ios::binary);
    std::string block(4096, 'x');
    // The flush after each block forces it out to the tmpfs, so the loop ends when space has run
    // out and not merely when a buffer fills.
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
    }
  }
  ui::AppState state = state_in(dir);
  // Fifty lines against the two of the old text, so the new content cannot fit into what the
  // filler left over.
  for (int i = 0; i < 50; ++i) state.history.push_back(golden_record());
  state.persist_history();
  if (read_file(history_path(dir)) != old_text) return 20;
  for (const auto& entry : fs::directory_iterator(dir)) {
    auto name = entry.path().filename().string();
    if (name != "history.tsv" && name != "filler") return 21;
  }
  return 0;
}

TEST(HistoryFile, FailedWriteOnAFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  TempDir dir;
  fs::path data = fs::path(dir.path()) / "data";
  fs::create_directories(data);
  std::string old_text = kGoldenLine + "\n" + kGoldenLine;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit skips destructors and exit handlers, so the child neither removes the folder the parent
  // still uses nor prints buffered output a second time. Its result travels in the exit code
  // because assertions made in the child would not reach the parent.
  if (child == 0) _exit(save_onto_full_disk(data, old_text));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit code, so that case is caught before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10-13: setting up the full disk; 20: the old file "
                                       "changed; 21: a temporary file was left";
}

}  // namespace
