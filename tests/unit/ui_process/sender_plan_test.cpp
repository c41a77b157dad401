// The sender plan and the standard-input command lines as the engine reads them.
#include <gtest/gtest.h>

#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/composer/send_list.h"
#include "ui/transfers/command_lines.h"
#include "ui/transfers/send_starter.h"
#include "util/encoding.h"

namespace {

namespace fs = std::filesystem;

std::string b64(std::string_view text) {
  return util::base64url_encode(text);
}

// Without bytes the payload pointer stays null, while an empty string would give a payload of zero
// length. Bytes are copied by length, so a NUL inside them is kept.
ui::Attachment item(std::string path, ui::ContentKind kind, std::optional<std::string> bytes = {}) {
  ui::Attachment a;
  a.path = std::move(path);
  a.kind = kind;
  if (bytes) a.payload = std::make_shared<const std::vector<uint8_t>>(bytes->begin(), bytes->end());
  return a;
}

TEST(SenderPlan, Lines) {
  const std::string empty_filter =
      "FILTER\t" + b64(R"({"folders":[],"extensions":[],"patterns":[]})") + "\n";
  struct Case {
    std::vector<ui::Attachment> items;
    ui::FolderFilterRules filter;
    std::string plan;
  };
  // Text and image rows have a third field, the encoded payload; files and folders are both
  // written as "file" with a path alone. A line with a single dot ends the plan, even one with no
  // items. The explicit length 6 on the PNG bytes matters: built from the bare literal, the string
  // would stop at the NUL after 4 bytes.
  const std::vector<Case> cases = {
      {{item("/d/memory-payloads/text-1-a.txt", ui::ContentKind::Text, "hi there"),
        item("/home/u/docs", ui::ContentKind::Folder)},
       {},
       empty_filter + "text\t" + b64("/d/memory-payloads/text-1-a.txt") + "\t" + b64("hi there") +
           "\nfile\t" + b64("/home/u/docs") + "\n.\n"},
      {{}, {}, empty_filter + ".\n"},
      {{item("/p/shot.png", ui::ContentKind::Image, std::string("\x89PNG\0\xff", 6)),
        item("/p/a.txt", ui::ContentKind::File)},
       {{"node_modules"}, {".tmp"}, {"*.log"}},
       "FILTER\t" +
           b64(R"({"folders":["node_modules"],"extensions":[".tmp"],"patterns":["*.log"]})") +
           "\nimage\t" + b64("/p/shot.png") + "\t" + b64(std::string("\x89PNG\0\xff", 6)) +
           "\nfile\t" + b64("/p/a.txt") + "\n.\n"},
      // A path that is not UTF-8 is sent with U+FFFD in place of the bad byte.
      {{item("/p/bad\xff.bin", ui::ContentKind::File)},
       {},
       empty_filter + "file\t" + b64("/p/bad\xEF\xBF\xBD.bin") + "\n.\n"},
  };
  for (const auto& c : cases) {
    // The old content shows that sender_plan replaces the string it is given; if it appended, the
    // plan would begin with "stale".
    std::string plan = "stale";
    ui::sender_plan(plan, c.items, c.filter);
    EXPECT_EQ(plan, c.plan);
    EXPECT_EQ(plan.find('='), std::string::npos) << "no padding";
  }
}

TEST(SenderPlan, AFilterThatCannotBeWrittenLeavesItsFieldEmpty) {
  std::string plan;
  // A bad byte in a path is replaced, but in a rule it empties the entire filter field. The FILTER
  // line and its tab stay, so the items still start on the second line.
  ui::sender_plan(plan, {item("/p/a", ui::ContentKind::File)}, {{"bad\xff"}, {}, {}});
  EXPECT_EQ(plan, "FILTER\t\nfile\t" + b64("/p/a") + "\n.\n");
}

TEST(InputCommands, Lines) {
  // "/a" is the bytes 2F 61, whose 16 bits are cut into 001011, 110110 and 0001 filled up to
  // 000100: L, 2 and E, with no "=" after them. Request ids go out as plain text; the folder is
  // encoded, so a tab or newline in its name cannot break the line.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string(ui::kQuitCommand), "QUIT\n"},
      {std::string(ui::kCancelCommand), "CANCEL\n"},
      {ui::request_command("ACCEPT", "17"), "ACCEPT\t17\n"},
      {ui::request_command("DECLINE", "3"), "DECLINE\t3\n"},
      {ui::request_command("CANCEL", "42"), "CANCEL\t42\n"},
      {ui::set_out_command("/home/u/下载"), "SET_OUT\t" + b64("/home/u/下载") + "\n"},
      {ui::set_out_command("/a"), "SET_OUT\tL2E\n"},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(line, expected);
}

TEST(SendNames, TopLevelNamesAreUniqueIgnoringCase) {
  auto file = [](std::string path) { return item(std::move(path), ui::ContentKind::File); };
  // The number goes before the extension, with ".tar.gz" kept whole and the leading dot of
  // ".profile" not taken for one. In the last row "a(1).txt" is already in use, so the third path
  // moves on to "a(2).txt".
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{"/x/a.txt", "/y/a.txt", "/z/a.txt"}, {"a.txt", "a(1).txt", "a(2).txt"}},
      {{"/x/docs", "/y/docs"}, {"docs", "docs(1)"}},
      {{"/x/.profile", "/y/.profile"}, {".profile", ".profile(1)"}},
      {{"/x/a.txt", "/y/A.TXT"}, {"a.txt", "A(1).TXT"}},
      {{"/x/a.tar.gz", "/y/a.tar.gz"}, {"a.tar.gz", "a(1).tar.gz"}},
      {{"/x/a(1).txt", "/y/a.txt", "/z/a.txt"}, {"a(1).txt", "a.txt", "a(2).txt"}},
  };
  for (const auto& [paths, names] : cases) {
    std::vector<ui::Attachment> items;
    for (const auto& p : paths) items.push_back(file(p));
    EXPECT_EQ(ui::unique_top_level_names(items), names);
  }
}

TEST(SendList, SizesNamesAndRepeats) {
  test_support::TempDir dir;
  const fs::path root = dir.path();
  test_support::write_file(root / "f/one.bin", std::string(1000, 'a'));
  test_support::write_file(root / "f/sub/two.bin", std::string(234, 'b'));
  test_support::write_file(root / "f/sub/skip.tmp", std::string(5, 'c'));
  test_support::write_file(root / "f/node_modules/x.js", std::string(7, 'd'));
  fs::create_symlink(root / "f/one.bin", root / "f/link");
  EXPECT_EQ(ui::path_size((root / "f").string()), 1000u + 234 + 5 + 7);
  EXPECT_EQ(ui::path_size((root / "f/one.bin").string()), 1000u);
  EXPECT_EQ(ui::path_size((root / "f/link").string()), 0u) << "links are not followed";
  EXPECT_EQ(ui::path_size((root / "missing").string()), 0u);

  // Three folders (f itself, sub and node_modules), four files and 1246 bytes; the link adds
  // nothing to them.
  EXPECT_EQ(ui::scan_folder_stats_with_filter((root / "f").string(), {}),
            (ui::FolderStats{3, 4, 1246}));
  // The rules match despite letter case, surrounding spaces or a missing dot: node_modules goes
  // with its 7 bytes and skip.tmp with its 5, leaving 1246 - 12 = 1234.
  EXPECT_EQ(
      ui::scan_folder_stats_with_filter((root / "f").string(), {{" Node_Modules "}, {"tmp"}, {}}),
      (ui::FolderStats{2, 2, 1234}));
  // A folder rule also applies to the scanned folder itself.
  EXPECT_EQ(ui::scan_folder_stats_with_filter((root / "f").string(), {{"f"}, {}, {}}),
            ui::FolderStats{});
  EXPECT_EQ(ui::scan_folder_stats_with_filter((root / "f/one.bin").string(), {}),
            ui::FolderStats{});

  EXPECT_EQ(ui::attachment_name(item("/d/text-1.txt", ui::ContentKind::Text)), "文本消息");
  EXPECT_EQ(ui::attachment_name(item("/d/p.png", ui::ContentKind::Image)), "剪贴板图片");
  EXPECT_EQ(ui::attachment_name(item("/d/sub/p.png", ui::ContentKind::File)), "p.png");

  // A repeated path and everything inside a listed folder go; the order stays.
  std::vector<ui::Attachment> list = {
      item((root / "f/one.bin").string(), ui::ContentKind::File),
      item((root / "f").string(), ui::ContentKind::Folder),
      item((root / "f/sub").string(), ui::ContentKind::Folder),
      item((root / "f/../f").string(), ui::ContentKind::Folder),
      item("/elsewhere/x", ui::ContentKind::File),
      item("/elsewhere/x", ui::ContentKind::File),
  };
  // one.bin goes although it stands before the folder that holds it, so comparing each entry with
  // the earlier ones alone would not be enough. f/../f counts as a repeat of f.
  auto unique = ui::deduplicate_attachments(list);
  ASSERT_EQ(unique.size(), 2u);
  EXPECT_EQ(unique[0].path, (root / "f").string());
  EXPECT_EQ(unique[1].path, "/elsewhere/x");
}

TEST(SendList, TheFilterInForceIsTheChosenScheme) {
  ui::AppState state;
  state.settings["folderFilterSelected"] = "documents";
  EXPECT_EQ(ui::active_folder_filter(state).extensions, (std::vector<std::string>{".tmp", ".bak"}));
  state.settings["folderFilterSelected"] = "custom:1";
  state.settings["folderFilterProfiles"] =
      R"([{"id":"custom:1","name":"Mine","rules":{"folders":["build"],"extensions":[],"patterns":["*.o"]}}])";
  EXPECT_EQ(ui::active_folder_filter(state), (ui::FolderFilterRules{{"build"}, {}, {"*.o"}}));
  // An id with no matching profile gives empty rules, neither the scheme chosen before nor the
  // built-in "documents" one.
  state.settings["folderFilterSelected"] = "custom:gone";
  EXPECT_EQ(ui::active_folder_filter(state), ui::FolderFilterRules{});
}

}  // namespace
