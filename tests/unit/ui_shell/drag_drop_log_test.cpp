/*
 * Checks the form of a drag-and-drop log line, and that appending creates the log when needed and
 * gives up quietly when it cannot.
 */
#include "ui/logs/drag_drop_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "support/files_and_tickets.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

TEST(DragDropLog, LineCarriesTimeAndMessage) {
  std::string line = ui::drag_drop_log_line("drop accepted; kinds=[file,folder]; paths redacted");
  EXPECT_TRUE(std::regex_match(
      line, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[drag-drop\] drop accepted; )"
                       R"(kinds=\[file,folder\]; paths redacted)")))
      << line;
}

TEST(DragDropLog, AppendsToTheLogInAFreshLogsFolder) {
  test_support::TempDir dir;
  // This folder does not exist yet, so the first append has to create it together with logs below
  // it.
  fs::path data = fs::path(dir.path()) / "RarorUvud";
  ui::append_drag_drop_log_file(data, "first");
  ui::append_drag_drop_log_file(data, "second");
  EXPECT_EQ(test_support::read_file(data / "logs" / "kavri-zori-ui-dragdrop.log"),
            "first\nsecond\n");
}

TEST(DragDropLog, UnusableFolderLosesTheLineSilently) {
  test_support::TempDir dir;
  // A plain file takes the data folder's place, so no logs folder can be made under it.
  fs::path file = fs::path(dir.path()) / "file";
  std::ofstream(file) << "x";
  ui::append_drag_drop_log_file(file, "lost");
  EXPECT_EQ(test_support::read_file(file), "x");
}

}  // namespace
