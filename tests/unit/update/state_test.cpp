// The announcement state file: loading with repair, the written form, atomic replacement and the
// removal of the obsolete files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "core/output.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "update/announcement_state.h"
#include "update/rfc3339.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using update::AnnouncementPollerState;

// Log lines printed while `f` runs.
template <typename F>
std::vector<std::string> logged_during(F f) {
  // The subscription is taken before `f` runs, so the lines it sends are queued here. try_recv
  // then drains the queue without waiting, so a line sent by another thread after `f` has returned
  // may be missed.
  auto sub = engine::log_event_sender().subscribe();
  f();
  std::vector<std::string> lines;
  while (auto e = sub.try_recv()) lines.push_back(e->line);
  return lines;
}

TEST(AnnouncementState, LoadsAndRepairs) {
  // Builds one JSON array of 6000 distinct ids, "id0" to "id5999", with a comma before each
  // element but the first.
  std::string six_thousand = "[";
  for (int i = 0; i < 6000; ++i) six_thousand += fmt::format("{}\"id{}\"", i ? "," : "", i);
  six_thousand += "]";
  struct Case {
    const char* name;
    std::string content;
    AnnouncementPollerState expected;
    const char* log;  // nullptr: nothing logged
  };
  const char* invalid = "announcement state file is invalid; starting with an empty state";
  // An expected `{}` is the default state: version 1, no since and no ids. The 129-character id in
  // the second row is dropped like the blank one, and neither leaves a log line. A bad since costs
  // just that field, whereas a key given twice, a wrong type or a negative version discards the
  // whole state and logs the reason.
  const Case cases[] = {
      {"empty object", "{}", {}, nullptr},
      {"ids trimmed, repeated and empty ones dropped",
       R"({"version":1,"seen_ids":[" a ","b","a","  ",")" + std::string(129, 'x') + R"("]})",
       {1, std::nullopt, {"a", "b"}},
       nullptr},
      {"since normalised",
       R"({"since":"2026-03-01t10:00:00.500Z","seen_ids":[]})",
       {1, "2026-03-01T10:00:00.500+00:00", {}},
       nullptr},
      {"invalid since dropped", R"({"since":"yesterday"})", {}, nullptr},
      {"unknown keys and any layout", "{\n\"x\": [1],\n  \"version\" : 1 }", {}, nullptr},
      {"version 2",
       R"({"version":2,"seen_ids":["a"]})",
       {},
       "announcement state version 2 is unsupported; starting with an empty state"},
      {"not JSON", "{", {}, invalid},
      {"key given twice", R"({"seen_ids":[],"seen_ids":["a"]})", {}, invalid},
      {"wrong type", R"({"seen_ids":"a"})", {}, invalid},
      {"negative version", R"({"version":-1})", {}, invalid},
      {"number among ids", R"({"seen_ids":["a",1]})", {}, invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::path file = dir / "announcement-state.json";
    write_file(file, c.content);
    AnnouncementPollerState loaded;
    auto lines = logged_during([&] { loaded = update::load_announcement_state(file); });
    EXPECT_EQ(loaded, c.expected);
    // Comparing the whole vector checks the count too: a repaired or rejected file must log its
    // reason exactly once.
    if (c.log) {
      EXPECT_EQ(lines, std::vector<std::string>{c.log});
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
  TempDir dir;
  write_file(dir / "s.json", R"({"seen_ids":)" + six_thousand + "}");
  auto loaded = update::load_announcement_state(dir / "s.json");
  // The list is cut to 5000 ids from the front, so the latest entries survive: 6000 - 5000 = 1000
  // are dropped and "id1000" becomes the first.
  ASSERT_EQ(loaded.seen_ids.size(), 5000u);
  EXPECT_EQ(loaded.seen_ids.front(), "id1000");
  EXPECT_EQ(loaded.seen_ids.back(), "id5999");
  // A file that does not exist gives the default state instead of an error.
  EXPECT_EQ(update::load_announcement_state(dir / "missing.json"), AnnouncementPollerState{});
}

TEST(AnnouncementState, WritesThePrettyFormAndReplacesWhole) {
  TempDir dir;
  fs::path file = dir / "announcement-state.json";
  ASSERT_TRUE(update::save_announcement_state(file, {}));
  // The exact text is compared: two-space indent, a null since, an empty array on one line and no
  // newline at the end.
  EXPECT_EQ(read_file(file), "{\n  \"version\": 1,\n  \"since\": null,\n  \"seen_ids\": []\n}");
  AnnouncementPollerState state{1, "2026-01-02T03:04:05+01:00", {"a", "b\xE4\xB8\xAD"}};
  ASSERT_TRUE(update::save_announcement_state(file, state));
  EXPECT_EQ(read_file(file),
            "{\n  \"version\": 1,\n  \"since\": \"2026-01-02T03:04:05+01:00\",\n  \"seen_ids\": [\n"
            "    \"a\",\n    \"b\xE4\xB8\xAD\"\n  ]\n}");
  // The since value is already in its normal form, so loading leaves it unchanged and the round
  // trip compares equal.
  EXPECT_EQ(update::load_announcement_state(file), state);
  // Nothing but the state file is left in the folder.
  size_t entries = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
  EXPECT_EQ(entries, 1u);
}

TEST(AnnouncementState, FailedReplaceLeavesNoTemporaryFile) {
  TempDir dir;
  // A non-empty folder under the file's name cannot be replaced by a rename.
  fs::path file = dir / "announcement-state.json";
  fs::create_directories(file / "keep");
  auto saved = update::save_announcement_state(file, {});
  ASSERT_FALSE(saved);
  // message() gives the outermost context, which names the step that failed; the system's own
  // reason is not compared.
  EXPECT_EQ(saved.error().message(), "replace announcement state file");
  EXPECT_TRUE(fs::exists(file / "keep"));
  size_t entries = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
  // The one entry is the blocking folder itself, so the temporary file was deleted after the
  // rename failed.
  EXPECT_EQ(entries, 1u);

  // Saving does not create the parent folder, so this call fails one step earlier, before there is
  // a temporary file to rename.
  auto missing =
      update::save_announcement_state(fs::path(dir.path()) / "no-such-dir" / "state.json", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "create temporary announcement state file");
}

TEST(AnnouncementState, RemovesLegacyFiles) {
  TempDir dir;
  // Just one of the two legacy files is present; the absence of the other must not be logged.
  write_file(dir / "announcement-since.txt", "x");
  auto lines = logged_during([&] { update::remove_legacy_announcement_state_files(dir.path()); });
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(fs::exists(dir / "announcement-since.txt"));
  // A folder in place of a legacy file cannot be removed; it is reported and the other file is
  // still removed.
  fs::create_directories(fs::path(dir.path()) / "announcement-seen.json" / "x");
  write_file(dir / "announcement-since.txt", "x");
  lines = logged_during([&] { update::remove_legacy_announcement_state_files(dir.path()); });
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 can match at the start alone, so a result of 0 means "begins with". The
  // text after the colon is left open because it gives the reason for the failure.
  EXPECT_EQ(lines[0].rfind("announcement poller could not remove obsolete state file " +
                               (dir / "announcement-seen.json") + ": ",
                           0),
            0u);
  EXPECT_FALSE(fs::exists(dir / "announcement-since.txt"));
}

TEST(Rfc3339, Normalises) {
  // The offset is kept, with Z written as +00:00, and the time is not converted to UTC. A fraction
  // is padded to three, six or nine digits: .1 becomes .100 and .0001 becomes .000100, while an
  // all-zero fraction disappears.
  const std::pair<const char*, const char*> valid[] = {
      {"2026-01-02T03:04:05Z", "2026-01-02T03:04:05+00:00"},
      {"2026-01-02 03:04:05-07:30", "2026-01-02T03:04:05-07:30"},
      {"2026-01-02T03:04:05.000Z", "2026-01-02T03:04:05+00:00"},
      {"2026-01-02T03:04:05.1+02:00", "2026-01-02T03:04:05.100+02:00"},
      {"2026-01-02T03:04:05.0001z", "2026-01-02T03:04:05.000100+00:00"},
      {"2026-01-02T03:04:05.123456789Z", "2026-01-02T03:04:05.123456789+00:00"},
      {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00+00:00"},
  };
  for (const auto& [in, out] : valid) EXPECT_EQ(update::normalize_rfc3339(in), out) << in;
  // Each of these breaks one rule, such as a missing offset, an offset without its colon, hour 24,
  // a dot with no digits after it, or 29 February in 2025, which is not a leap year. Blanks around
  // the text are refused, not trimmed.
  for (const char* in :
       {"2026-01-02", "2026-01-02T03:04Z", "2025-02-29T00:00:00Z", "2026-13-01T00:00:00Z",
        "2026-01-02T24:00:00Z", "2026-01-02T03:04:05", "2026-01-02T03:04:05.Z",
        "2026-01-02T03:04:05+0100", " 2026-01-02T03:04:05Z", "2026-01-02T03:04:05Z "}) {
    EXPECT_FALSE(update::normalize_rfc3339(in)) << in;
  }
}

}  // namespace
