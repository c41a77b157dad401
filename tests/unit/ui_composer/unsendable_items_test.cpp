// Items the engine could not send are refused when they are added, with a notice that names them:
// a pipe, a device, a file that cannot be read. Regular files and folders are taken as before.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "composer_fixture.h"
#include "ui/composer/send_list.h"

namespace composer_test {
namespace {

using ui::ContentKind;

TEST_F(Composer, WhatCannotBeSentIsRefusedWithANotice) {
  const fs::path fifo = root / "fifo_pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path locked = write("locked.txt", "secret");
  fs::permissions(locked, fs::perms::none);
  // Permissions do not bind a privileged user, who can read the file and so may send it.
  const bool locked_readable = ::access(locked.c_str(), R_OK) == 0;
  struct Case {
    fs::path path;
    std::string notice;
  };
  std::vector<Case> cases = {
      {fifo, "无法添加 fifo_pipe：只能发送普通文件和文件夹。"},
      {"/dev/null", "无法添加 null：只能发送普通文件和文件夹。"},
  };
  if (!locked_readable) cases.push_back({locked, "无法添加 locked.txt：无法读取此文件。"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    state.notice.clear();
    EXPECT_FALSE(ui::add_attachment(state, c.path.string(), ContentKind::File, false, {}));
    EXPECT_TRUE(state.attachments.empty());
    EXPECT_EQ(state.notice, c.notice);
  }

  state.notice.clear();
  const fs::path file = write("fine.txt", "ok");
  fs::create_directories(root / "folder");
  EXPECT_FALSE(ui::add_attachment(state, file.string(), ContentKind::File, false, {}));
  EXPECT_TRUE(
      ui::add_attachment(state, (root / "folder").string(), ContentKind::Folder, false, {}));
  EXPECT_EQ(state.attachments.size(), 2u);
  EXPECT_TRUE(state.notice.empty());
}

}  // namespace
}  // namespace composer_test
