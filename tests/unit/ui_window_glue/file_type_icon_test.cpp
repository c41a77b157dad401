// Send-list, task and history rows take the icon theme's picture of a file's type; the send list
// says so in the drag-and-drop log.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/composer/send_list.h"
#include "ui/state/app_state.h"

namespace {

namespace fs = std::filesystem;

TEST(FileTypeIcon, TheThemesIconOfTheTypeIsTakenAndRemembered) {
  test_support::TempDir dir;
  const fs::path text = fs::path(dir.path()) / "notes.txt";
  const fs::path picture = fs::path(dir.path()) / "photo.png";
  test_support::write_file(text, "hello\n");
  test_support::write_file(picture, "not really a picture");
  ui::AppState state;
  state.data_dir = dir.path();
  for (const auto& [path, directory] :
       {std::pair{text.string(), false}, std::pair{picture.string(), false},
        std::pair{std::string(dir.path()), true}}) {
    SCOPED_TRACE(path);
    auto icon = state.shell_file_icon(path, directory);
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->isNull());
    EXPECT_GT(icon->width(), 0);
    auto again = state.shell_file_icon(path, directory);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cacheKey(), icon->cacheKey()) << "looked up once";
  }
  EXPECT_EQ(state.file_icon_cache.size(), 3u);
  EXPECT_FALSE(state.shell_file_icon("", false));
}

TEST(FileTypeIcon, AnAddedFileCarriesItsTypeIconAndTheLogSaysSo) {
  test_support::TempDir dir;
  const fs::path text = fs::path(dir.path()) / "notes.txt";
  test_support::write_file(text, "hello\n");
  ui::AppState state;
  state.data_dir = dir.path();
  state.transfer_logs_enabled->store(true);
  ui::add_attachment(state, text.string(), ui::ContentKind::File, false, std::nullopt);
  ASSERT_EQ(state.attachments.size(), 1u);
  ASSERT_TRUE(state.attachments[0].icon);
  EXPECT_FALSE(state.attachments[0].icon->isNull());
  ASSERT_FALSE(state.log_lines.empty());
  EXPECT_NE(state.log_lines.back().find("Windows Shell icon extracted for attachment"),
            std::string::npos)
      << state.log_lines.back();
}

}  // namespace
