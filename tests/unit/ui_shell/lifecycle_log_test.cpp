/*
 * Checks the lifecycle log through real files in temporary folders: a path holder that accepts one
 * value, and a writer that appends one stamped line per call. The process-wide holder is set only
 * inside a child started by EXPECT_EXIT, so it stays unset in the test process itself. The tests
 * of the append function skip the holder and pass a path directly. In each case the parent reads
 * the file back afterwards and checks what it finds.
 */
#include "ui/logs/lifecycle_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/files_and_tickets.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// Reads the file twice, once raw to see that it ends in a newline and once split into lines. An
// empty file passes the check, and a failed check is recorded without stopping the caller.
std::vector<std::string> lines_of(const fs::path& file) {
  std::string text = test_support::read_file(file);
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "the file ends inside a line";
  return test_support::read_lines(file);
}

TEST(SetOncePath, KeepsTheFirstValue) {
  ui::SetOncePath path;
  EXPECT_EQ(path.get(), nullptr);
  // A path of 5001 characters is refused, and the refusal must not use up the single chance, as
  // the set of "/first" below still has to succeed.
  EXPECT_FALSE(path.set("/" + std::string(5000, 'a')));
  EXPECT_EQ(path.get(), nullptr);
  EXPECT_TRUE(path.set("/first"));
  EXPECT_FALSE(path.set("/second"));
  EXPECT_STREQ(path.get(), "/first");
}

TEST(LifecycleLog, DropsMessagesUntilThePathIsSetThenAppendsLines) {
  test_support::TempDir dir;
  fs::path file = ui::lifecycle_log_file(dir.path());
  EXPECT_EQ(file, fs::path(dir.path()) / "logs" / "kavri-zori-ui-lifecycle.log");
  fs::create_directories(file.parent_path());

  // The path is process-wide and set once: the messages are logged in a child process.
  EXPECT_EXIT(
      {
        ui::ui_lifecycle_log("dropped before the path is set");
        bool dropped = !fs::exists(file);
        bool first = ui::UI_LIFECYCLE_LOG.set(file);
        bool later = ui::UI_LIFECYCLE_LOG.set(fs::path(dir.path()) / "other.log");
        ui::ui_lifecycle_log("desktop starting; tray=true");
        ui::ui_lifecycle_log(std::string("second line"));
        std::exit(dropped && first && !later ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  // Two lines, not three: the message logged before the path was set must not be kept and written
  // later.
  auto lines = lines_of(file);
  ASSERT_EQ(lines.size(), 2u);
  // The child's process id, whatever it was, the same on both lines.
  std::smatch match;
  // The match results point into lines[0] instead of copying it, so lines must stay unchanged
  // while match[1] is in use.
  ASSERT_TRUE(std::regex_match(
      lines[0], match,
      std::regex(
          R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[ui-lifecycle\] pid=(\d+) desktop starting; tray=true)")))
      << lines[0];
  EXPECT_NE(match[1].str(), std::to_string(getpid()));
  EXPECT_TRUE(lines[1].ends_with("] pid=" + match[1].str() + " second line")) << lines[1];
  EXPECT_FALSE(fs::exists(dir / "other.log"));
}

TEST(LifecycleLog, CreatesTheFileWithModeBitsBeforeTheMask) {
  test_support::TempDir dir;
  fs::path file = fs::path(dir.path()) / "life.log";
  // The mask belongs to the whole process, so it is cleared just around the append that creates
  // the file. With a mask of 022 the expected 0666 would show up as 0644.
  mode_t old_mask = umask(0);
  const std::string_view parts[] = {"one"};
  ui::append_lifecycle_line(file.c_str(), parts);
  umask(old_mask);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
}

TEST(LifecycleLog, MissingFolderLosesTheLineSilently) {
  test_support::TempDir dir;
  fs::path file = fs::path(dir.path()) / "no-such-folder" / "life.log";
  const std::string_view parts[] = {"lost"};
  ui::append_lifecycle_line(file.c_str(), parts);
  EXPECT_FALSE(fs::exists(file));
}

TEST(LifecycleLog, LinesOfManyThreadsNeverInterleave) {
  test_support::TempDir dir;
  fs::path file = fs::path(dir.path()) / "life.log";
  std::string long_text(3000, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        std::string message =
            "thread=" + std::to_string(t) + "; i=" + std::to_string(i) + "; pad=" + long_text;
        // The view does not own its text; message lives until the end of this iteration, which
        // outlasts the call.
        const std::string_view parts[] = {message};
        ui::append_lifecycle_line(file.c_str(), parts);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  auto lines = lines_of(file);
  ASSERT_EQ(lines.size(), 1600u);
  std::string pid = std::to_string(getpid());
  for (const auto& line : lines) {
    size_t message = line.find(" [ui-lifecycle] pid=" + pid + " thread=");
    // The stamp "YYYY-MM-DD HH:MM:SS.mmm" takes 10 + 1 + 12 = 23 characters, so the space before
    // the tag sits at index 23.
    ASSERT_EQ(message, 23u) << line.substr(0, 80);
    EXPECT_TRUE(line.ends_with("; pad=" + long_text));
    // The tag's bracket is at message + 1, so searching from message + 2 skips it and finds only a
    // second tag, the sign of two lines run together.
    EXPECT_EQ(line.find("[ui-lifecycle]", message + 2), std::string::npos);
  }
}

}  // namespace
