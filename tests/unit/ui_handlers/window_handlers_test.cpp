// The main window's callbacks that open something or give up a pending question: the tasks
// window, a path in the system's opener, and a history deletion the user cancelled.
#include <QQuickWindow>

#include "handlers_fixture.h"
#include "support/files_and_tickets.h"
#include "ui/values/transfer_record.h"

namespace handlers_test {
namespace {

using WindowHandlers = Handlers;

TEST_F(WindowHandlers, OpenTransferTaskWindowShowsTheTasksWindow) {
  auto created = ui::TransferTasksWindow::create();
  ASSERT_TRUE(created) << created.error().report();
  std::shared_ptr<ui::TransferTasksWindow> tasks = *created;
  state().task_window = tasks->as_weak();
  window->window()->resize(1160, 790);
  ASSERT_FALSE(tasks->get_shown());
  raise("open_transfer_task_window");
  EXPECT_TRUE(tasks->get_shown());
  EXPECT_TRUE(wait_until([&] { return tasks->window()->isVisible(); }));
  EXPECT_TRUE(state().task_window_placed);
  tasks->window()->hide();
}

TEST_F(WindowHandlers, OpenPathOpensTheFolderOnceAsOneArgument) {
  // Names that read like an option or hold shell characters still arrive as one argument.
  const fs::path folder = fs::path(dir.path()) / "-n $(touch pwned); 报告";
  const fs::path file = folder / "a b.txt";
  test_support::write_file(file, "x");
  const fs::path missing = fs::path(dir.path()) / "later" / "inbox";
  struct Case {
    fs::path given, opened;
  } cases[] = {
      {folder, folder},                  // a folder opens itself
      {file, folder},                    // a file opens the folder that holds it
      {missing, missing.parent_path()},  // a path not there yet: its folder, made first
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.string());
    raise("open_path", QString::fromStdString(c.given.string()));
    ASSERT_TRUE(wait_until([&] { return opened().size() > seen; }));
    EXPECT_EQ(opened().back(), c.opened.string());
    seen = opened().size();
  }
  EXPECT_EQ(seen, 3u);
  EXPECT_TRUE(fs::is_directory(missing.parent_path()));
  EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "pwned"));
}

TEST_F(WindowHandlers, CancelHistoryDeleteForgetsTheQuestionAndKeepsEveryRecord) {
  for (const char* id : {"a", "b"}) {
    ui::TransferRecord record;
    record.id = id;
    record.title = id;
    state().history.push_back(record);
  }
  state().history_management = true;
  state().selected_history = {"a"};
  for (bool all : {false, true}) {
    SCOPED_TRACE(all);
    state().pending_history_delete = ui::HistoryDeleteRequest{
        all, all ? std::vector<std::string>{} : std::vector<std::string>{"a"}};
    raise("cancel_history_delete");
    EXPECT_TRUE(wait_until([&] { return !state().pending_history_delete; }));
    // A confirmation arriving after the cancel finds nothing to confirm.
    raise("confirm_history_delete");
    EXPECT_EQ(state().history.size(), 2u);
  }
}

}  // namespace
}  // namespace handlers_test
