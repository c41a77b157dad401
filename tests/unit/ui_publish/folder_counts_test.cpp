// One count for what the send list holds and what History shows of it: files as the request
// counts them (loose files and the files inside folders; folders and texts are none), and the
// folders inside a folder without the folder itself. Real folders on disk, counted by the send
// list's own scan and by History's.
#include <filesystem>
#include <string>
#include <vector>

#include "publish_fixture.h"
#include "support/files_and_tickets.h"
#include "ui/composer/send_list.h"
#include "ui/history/history_details.h"
#include "ui/publishing/publish.h"
#include "ui/values/format.h"
#include "ui/values/send_rows.h"

namespace publish_test {
namespace {

namespace fs = std::filesystem;

using FolderCounts = Publish;

TEST_F(FolderCounts, TheSendListAndHistoryCountFilesAndFoldersAlike) {
  test_support::TempDir dir;
  const fs::path root = dir.path();
  struct Case {
    std::string name;
    std::vector<std::string> loose;  // files listed on their own
    std::vector<std::string> tree;   // files inside the listed folder "tree"
    std::string folder_info, history_info, summary_files;
  };
  const std::vector<Case> cases = {
      {"two files and a folder of subfolders",
       {"x.bin", "y.bin"},
       {"a.txt", "s1/b", "s1/s2/c", "s3/d", "s3/s4/e", "s3/s4/f"},
       "Contains 4 folders and 6 files",
       "4 folders, 6 files",
       "8"},
      {"a folder with no subfolder",
       {},
       {"one.txt"},
       "Contains 0 folders and 1 file",
       "0 folders, 1 file",
       "1"},
      {"an empty folder and a file",
       {"z.bin"},
       {},
       "Contains 0 folders and 0 files",
       "0 folders, 0 files",
       "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path here = root / std::to_string(&c - cases.data());
    const fs::path tree = here / "tree";
    fs::create_directories(tree);
    state.attachments.clear();
    uint64_t bytes = 0;
    for (const auto& name : c.loose) {
      test_support::write_file(here / name, "12345");
      bytes += 5;
      ui::add_attachment(state, here / name, ui::ContentKind::File, false, std::nullopt);
    }
    for (const auto& name : c.tree) {
      test_support::write_file(tree / name, "123");
      bytes += 3;
    }
    auto scan = ui::add_attachment(state, tree, ui::ContentKind::Folder, false, std::nullopt);
    ASSERT_TRUE(scan);
    ui::apply_folder_scan(state, scan->scan_id,
                          ui::scan_folder_stats_with_filter(tree.string(), {}));

    ui::publish_send_list(*window, state, "en");
    const std::string files = c.summary_files;
    EXPECT_EQ(window->get_attachment_summary().toStdString(),
              "Added " + files + (files == "1" ? " file, " : " files, ") + ui::format_bytes(bytes) +
                  " total");
    std::string folder_info;
    for (const auto& row : ui::attachment_rows(state.attachments, "en"))
      if (row.kind == "folder") folder_info = row.info.toStdString();
    EXPECT_EQ(folder_info, c.folder_info);

    ui::HistoryItemRecord item;
    item.name = "tree";
    item.kind = "folder";
    item.path = tree.string();
    EXPECT_EQ(ui::make_history_detail_row(state, item, "en").file_summary.toStdString(),
              c.history_info);
  }
}

}  // namespace
}  // namespace publish_test
