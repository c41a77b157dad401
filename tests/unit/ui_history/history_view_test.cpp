// The History page's handlers raised from the markup side, the values they publish, the listing
// rules and the refusals of a retry, over real files.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/identity.h"
#include "support/files_and_tickets.h"
#include "support/offscreen_qt.h"
#include "support/process.h"
#include "ui/callbacks/handlers.h"
#include "ui/dispatch/poll_events.h"
#include "ui/history/history_details.h"
#include "ui/history/history_file.h"
#include "ui/publishing/publish.h"
#include "ui/staging_send/staging_send.h"
#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Registered while static objects are initialized, so the environment is set up before the first
// test runs. GoogleTest takes ownership of the object; the constant exists to make the call
// happen.
const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<>("unit_ui_history"));

// The id doubles as title and single item name, so a test can search for a record by its id. The
// time equals the fixture's clock, and success is left at its default, so a test that needs a
// successful transfer sets it.
ui::TransferRecord record(std::string id, std::string direction, std::string kind = "file") {
  ui::TransferRecord r;
  r.id = std::move(id);
  r.direction = ui::direction_from_word(direction);
  r.kind = std::move(kind);
  r.title = r.id;
  r.item_names = {r.id};
  r.target = "Desk";
  r.time_ms = 1'797'000'000'000;
  return r;
}

// Joins a window, the shared state and the real handlers over a temporary folder. Tests raise
// invoke_* on the window, the handlers change the state, and publish() carries the state back to
// the window's properties and rows, where the getters read it.
class HistoryPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Built by hand and not through AppState::create, so the history starts empty and no file is
    // read.
    ui::AppState state;
    state.data_dir = dir.path();
    state.events = ui::make_event_queue();
    state.clock.wall_ms = [] { return uint64_t(1'797'000'000'000); };
    state.settings["language"] = "zh-CN";
    shared = std::make_shared<ui::StateCell>(std::move(state));
    auto created = ui::AppWindow::create();
    ASSERT_TRUE(created) << created.error().report();
    window = *created;
    const auto& models = shared->borrow()->models;
    // The window gets the state's own row models, so what the publish functions put into them is
    // what window->get_history_items() counts.
    window->set_history_items(models.history_items);
    window->set_history_details(models.history_details);
    window->set_history_image_previews(models.history_image_previews);
    // Comes last because the handlers need both the finished window and the shared state; before
    // this call an invoke_* would have nothing to reach.
    ui::bind_history_callbacks(*window, shared);
  }

  // The three passes run under one borrow and so describe the same state. The language is fixed
  // here, which is why the tests calling this expect Chinese texts.
  void publish() {
    auto state = shared->borrow();
    ui::publish_history_summary(*window, *state, "zh-CN");
    ui::publish_history_query(*window, *state, "zh-CN");
    ui::publish_history_rows(*window, *state, "zh-CN");
  }

  // Even numbers are sent and odd ones received: fill(4) gives r0 and r2 sent, r1 and r3 received.
  // The records go into memory alone; the file appears when something saves them.
  void fill(size_t n) {
    auto state = shared->borrow();
    for (size_t i = 0; i < n; ++i)
      state->history.push_back(record("r" + std::to_string(i), i % 2 ? "received" : "sent"));
  }

  // The file has no LF after its last line, so seven records have six LFs and the count adds one.
  // An empty file has to be told apart, or it would count as one line.
  size_t lines_in_file() {
    std::string text = read_file(dir.path() + "/history.tsv");
    return text.empty() ? 0 : size_t(std::count(text.begin(), text.end(), '\n')) + 1;
  }

  // Declared first and therefore destroyed last: the window and the state are gone before the
  // folder they use is removed.
  TempDir dir;
  ui::SharedState shared;
  std::shared_ptr<ui::AppWindow> window;
};

TEST_F(HistoryPage, FilterSearchAndManagementEmptyTheSelection) {
  fill(4);
  // Outside management a toggle selects nothing, as the end of this test shows, so the mode is
  // switched on before the first one.
  shared->borrow()->history_management = true;
  window->invoke_toggle_history_selection("r0");
  // An id that no record has is ignored and does not enter the selection.
  window->invoke_toggle_history_selection("nope");
  EXPECT_EQ(shared->borrow()->selected_history, std::unordered_set<std::string>{"r0"});
  window->invoke_history_filter_changed("weird");
  EXPECT_TRUE(shared->borrow()->selected_history.empty());
  // The filter is stored as given, without a check against the known words.
  EXPECT_EQ(shared->borrow()->history_filter, "weird");
  publish();
  EXPECT_EQ(window->get_history_items()->count(), 0);  // any other filter shows nothing

  window->invoke_history_filter_changed("sent");
  // Selects what the current filter shows, so r0 and r2 are taken and the two received records are
  // not.
  window->invoke_select_all_visible_history();
  publish();
  EXPECT_EQ(shared->borrow()->selected_history, (std::unordered_set<std::string>{"r0", "r2"}));
  EXPECT_TRUE(window->get_all_visible_history_selected());
  EXPECT_EQ(window->get_history_items()->count(), 2);
  // The footer counts the whole history, four records, although the filter in force lists two.
  EXPECT_EQ(window->get_footer_history_summary().toStdString(),
            "共 4 条历史记录，发送 2 条，接收 2 条");

  // Changing the search drops the selection just as the filter does, even though the text would
  // still match the selected r2.
  window->invoke_history_search_changed(" R2");
  EXPECT_TRUE(shared->borrow()->selected_history.empty());
  window->invoke_exit_history_management();
  window->invoke_toggle_history_selection("r0");
  EXPECT_TRUE(shared->borrow()->selected_history.empty());
}

TEST_F(HistoryPage, DeletingSelectedAndAllRewritesTheFile) {
  fill(10);
  window->invoke_request_clear_history();  // outside management: nothing pending
  EXPECT_FALSE(shared->borrow()->pending_history_delete.has_value());
  window->invoke_enter_history_management();
  window->invoke_request_delete_selected_history();  // nothing selected
  EXPECT_FALSE(shared->borrow()->pending_history_delete.has_value());
  for (const char* id : {"r1", "r4", "r7"}) window->invoke_toggle_history_selection(id);
  // Opens one of the three entries about to go, so that the deletion has an open entry to clean up
  // as well.
  window->invoke_toggle_history_row("r4");
  // The request merely records what is to be deleted and makes the dialog appear; the records go
  // with the confirmation.
  window->invoke_request_delete_selected_history();
  publish();
  EXPECT_TRUE(window->get_show_history_delete_dialog());
  EXPECT_FALSE(window->get_history_delete_all());
  EXPECT_EQ(window->get_history_delete_count(), 3);
  window->invoke_confirm_history_delete();
  {
    auto state = shared->borrow();
    EXPECT_EQ(state->history.size(), 7u);
    EXPECT_TRUE(state->history_management);
    EXPECT_TRUE(state->selected_history.empty());
    EXPECT_TRUE(state->expanded_history.empty());
    EXPECT_EQ(state->toast, "已删除 3 条历史记录");
    // Emptied so that the check for no toast further down cannot be answered by this one.
    state->toast.clear();
  }
  EXPECT_EQ(lines_in_file(), 7u);

  // The same ids again: nothing left to remove, no toast, no write.
  shared->borrow()->pending_history_delete = ui::HistoryDeleteRequest{false, {"r1", "r4"}};
  // With the file removed, a write would show up as a file that exists again.
  fs::remove(dir.path() + "/history.tsv");
  window->invoke_confirm_history_delete();
  EXPECT_EQ(shared->borrow()->toast, "");
  EXPECT_FALSE(fs::exists(dir.path() + "/history.tsv"));

  // Management is still on after the partial deletion, so this request is accepted, unlike the one
  // at the top of the test.
  window->invoke_request_clear_history();
  publish();
  EXPECT_TRUE(window->get_history_delete_all());
  EXPECT_EQ(window->get_history_delete_count(), 7);
  window->invoke_confirm_history_delete();
  EXPECT_TRUE(shared->borrow()->history.empty());
  // Deleting everything also leaves management, whereas deleting a selection keeps it on.
  EXPECT_FALSE(shared->borrow()->history_management);
  EXPECT_EQ(shared->borrow()->toast, "已清空 7 条历史记录");
  EXPECT_EQ(read_file(dir.path() + "/history.tsv"), "");
}

// Depth first, returning the first match in child order. An invisible item hides its whole subtree
// from the search, so a control on a page not shown gives null. Null is also accepted as the
// start, which lets two searches be nested without a check between them.
QQuickItem* find_item(QQuickItem* item, const QString& name) {
  if (!item || !item->isVisible()) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = find_item(child, name)) return found;
  return nullptr;
}

// Walks like find_item but does not stop at a match, so items nested in a found one are collected
// too.
void find_items(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& found) {
  if (!item || !item->isVisible()) return;
  if (item->objectName() == name) found.push_back(item);
  for (QQuickItem* child : item->childItems()) find_items(child, name, found);
}

// The History page itself raises the callbacks here, as its controls do on a click: the
// filters and the search never write the file, a delete request alone removes nothing, and the
// confirmation (as the dialog will give it) rewrites the file without exactly the selected line.
TEST_F(HistoryPage, ThePageFiltersSelectsAndDeletesThroughTheHandlers) {
  fill(6);
  // fill() does not write, so this save creates the file whose bytes serve as the baseline for the
  // rest of the test.
  shared->borrow()->persist_history();
  const std::string stored = read_file(dir.path() + "/history.tsv");
  ASSERT_EQ(lines_in_file(), 6u);
  QQuickWindow* quick = window->window();
  quick->resize(1160, 790);
  quick->show();
  // Handlers republish the whole state, the page it names included.
  shared->borrow()->current_page = "history";
  window->set_current_page("history");
  // Publishing can set off work that is itself queued as events, so several rounds are processed
  // before the items are looked at.
  auto settle = [&] {
    publish();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  auto item = [&](const char* name) {
    return find_item(quick->contentItem(), QString::fromLatin1(name));
  };
  // A page that is not visible gives -1, which cannot be mistaken for a page with no rows.
  auto rows = [&] {
    QQuickItem* page = item("HistoryPage");
    return page ? page->property("row_count").toInt() : -1;
  };
  settle();
  ASSERT_NE(item("HistoryPage"), nullptr);
  EXPECT_EQ(rows(), 6);

  // The function is called by name, and invokeMethod returns false when there is no such function,
  // so renaming it in the markup fails here.
  ASSERT_TRUE(QMetaObject::invokeMethod(item("tab_sent"), "choose"));
  settle();
  EXPECT_EQ(rows(), 3);
  // A markup function with an untyped parameter takes a QVariant, so the string is passed as one.
  ASSERT_TRUE(QMetaObject::invokeMethod(item("HistorySearchField"), "report",
                                        Q_ARG(QVariant, QStringLiteral("r4"))));
  settle();
  // The sent tab still applies, and r4 is both sent and a match. Emptying the search and choosing
  // the all tab then bring back six rows.
  EXPECT_EQ(rows(), 1);
  ASSERT_TRUE(
      QMetaObject::invokeMethod(item("HistorySearchField"), "report", Q_ARG(QVariant, QString())));
  ASSERT_TRUE(QMetaObject::invokeMethod(item("tab_all"), "choose"));
  settle();
  EXPECT_EQ(rows(), 6);
  // Filtering and searching must leave the stored bytes alone, so the whole text is compared and
  // not just the line count.
  EXPECT_EQ(read_file(dir.path() + "/history.tsv"), stored);

  ASSERT_TRUE(QMetaObject::invokeMethod(item("HistoryManageToggle"), "activate"));
  settle();
  EXPECT_TRUE(window->get_history_management());
  // The first card's box; cards of rows that left may linger until the view lets them go.
  QQuickItem* box_area = nullptr;
  std::vector<QQuickItem*> cards;
  find_items(quick->contentItem(), QStringLiteral("HistoryEntryCard"), cards);
  // Found by row index and not by position among the items, and a card without valid row data is
  // passed over, so a leftover card is not clicked.
  for (QQuickItem* card : cards)
    if (card->property("row_index").toInt() == 0 && card->property("row").isValid())
      box_area = find_item(find_item(card, QStringLiteral("HistorySelectionBox")),
                           QStringLiteral("pointer_area"));
  ASSERT_NE(box_area, nullptr);
  const QString first = box_area->property("key").toString();
  EXPECT_EQ(first, QStringLiteral("r5"));  // newest first
  // Raises the area's own signal with its key, so the click takes the page's connection to the
  // handler and not a direct call from the test.
  ASSERT_TRUE(QMetaObject::invokeMethod(box_area, "activated", Q_ARG(QString, first)));
  settle();
  EXPECT_EQ(window->get_selected_history_count(), 1);
  ASSERT_TRUE(QMetaObject::invokeMethod(item("delete_selected_button"), "activate"));
  settle();
  EXPECT_TRUE(window->get_show_history_delete_dialog());
  // The dialog is open, but the file must still be as stored.
  EXPECT_EQ(read_file(dir.path() + "/history.tsv"), stored);

  window->invoke_confirm_history_delete();
  EXPECT_EQ(lines_in_file(), 5u);
  // Every line left is one that was stored: exactly the selected entry's line went.
  auto lines_of = [](const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
  };
  std::set<std::string> before = lines_of(stored),
                        after = lines_of(read_file(dir.path() + "/history.tsv"));
  // A set would hide a line written twice; five distinct lines together with the five counted
  // above rule that out.
  EXPECT_EQ(after.size(), 5u);
  // std::includes needs sorted ranges, which std::set provides.
  EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()));
  // The line check says that one entry went; this says it was r5, the one selected.
  auto& left = shared->borrow()->history;
  EXPECT_TRUE(std::none_of(left.begin(), left.end(),
                           [](const ui::TransferRecord& r) { return r.id == "r5"; }));
}

TEST_F(HistoryPage, ImagesInHistoryAssetsGoWithTheLastRecordNamingThem) {
  fs::path assets = fs::path(dir.path()) / "history-assets";
  write_file(assets / "image-1.png", "a");
  write_file(assets / "image-2.png", "b");
  write_file(fs::path(dir.path()) / "elsewhere.png", "c");
  {
    auto state = shared->borrow();
    auto a = record("a", "sent", "clipboard-image");
    // The first image is named by this record alone, the second is shared with "b", and the third
    // file lies outside history-assets.
    a.items = {{"剪贴板图片", "", "clipboard-image", (assets / "image-1.png").string(), ""},
               {"剪贴板图片", "", "clipboard-image", (assets / "image-2.png").string(), ""},
               {"x.png", "", "file", dir.path() + "/elsewhere.png", ""}};
    auto b = record("b", "sent", "clipboard-image");
    b.items = {a.items[1]};
    state->history = {a, b};
    state->history_management = true;
  }
  window->invoke_toggle_history_selection("a");
  window->invoke_request_delete_selected_history();
  window->invoke_confirm_history_delete();
  EXPECT_FALSE(fs::exists(assets / "image-1.png"));
  EXPECT_TRUE(fs::exists(assets / "image-2.png"));  // still named by "b"
  // After the deletion no record names this file, yet it stays, because the clean-up covers
  // history-assets and leaves the user's own files alone.
  EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "elsewhere.png"));
}

TEST_F(HistoryPage, OpeningDetailsKeepsOneEntryOpen) {
  fill(2);
  window->invoke_toggle_history_row("r0");
  // Opening r1 closes r0, and the same call on an entry already open closes it.
  window->invoke_toggle_history_row("r1");
  EXPECT_EQ(shared->borrow()->expanded_history, std::unordered_set<std::string>{"r1"});
  window->invoke_toggle_history_row("r1");
  EXPECT_TRUE(shared->borrow()->expanded_history.empty());
  window->invoke_show_history_note("文件名已调整：a → b");
  EXPECT_EQ(shared->borrow()->toast, "文件名已调整：a → b");
}

// The rows are kept from pass to pass while nothing they show changed: after every kind of change,
// the next pass must show what a pass that builds every row anew shows.
TEST_F(HistoryPage, EveryChangeReachesTheRowsOnTheNextPass) {
  uint64_t now = 1'797'000'000'000;
  std::string language = "zh-CN";
  {
    auto state = shared->borrow();
    // The clock reads the local variable, so a change can move time by adding to now.
    state->clock.wall_ms = [&now] { return now; };
    for (size_t i = 0; i < 6; ++i) {
      auto r = record("r" + std::to_string(i), i % 2 ? "received" : "sent");
      r.time_ms = now - i * 3'600'000;
      // Just r2 has failed, so the change to a record's outcome has something to turn around.
      r.success = i != 2;
      state->history.push_back(r);
    }
    write_file(dir.path() + "/kept.txt", "kept");
    auto staged = record("staged", "sent", "staging");
    // Expires 90 seconds from the start. The first step of a minute leaves 30 seconds, the second
    // goes 30 seconds past the end, so one change alters the countdown and the next the expiry.
    staged.location = R"({"expires_at_ms":)" + std::to_string(now + 90'000) + "}";
    staged.items = {{"kept.txt", "", "file", dir.path() + "/kept.txt", ""}};
    state->history.push_back(staged);
    // This entry has a real file of 2048 bytes, which the changes below enlarge and then remove
    // without touching the record.
    auto opened = record("opened", "received", "file");
    write_file(dir.path() + "/opened.bin", std::string(2048, 'x'));
    opened.items = {{"opened.bin", "", "file", dir.path() + "/opened.bin", ""}};
    state->history.push_back(opened);
  }
  auto pass = [&] {
    auto state = shared->borrow();
    ui::publish_history_summary(*window, *state, language);
    ui::publish_history_rows(*window, *state, language);
  };
  // Everything compared between two passes; the defaulted equality takes in members added later.
  struct Shown {
    std::vector<ui::HistoryRow> rows;
    std::vector<ui::HistoryDetailRow> details;
    bool all_selected = false;
    bool operator==(const Shown&) const = default;
  };
  auto shown = [&] {
    auto state = shared->borrow();
    // The rows are copied out, because the next pass works on the same models.
    Shown out;
    for (int k = 0; k < state->models.history_items->count(); ++k)
      out.rows.push_back(state->models.history_items->row(k));
    for (int k = 0; k < state->models.history_details->count(); ++k)
      out.details.push_back(state->models.history_details->row(k));
    out.all_selected = window->get_all_visible_history_selected();
    return out;
  };
  using State = ui::AppState;
  struct Change {
    const char* name;
    std::function<void(State&)> apply;
  };
  // The changes build on one another, so their order matters: the entry must be opened before its
  // file grows or vanishes, and the filter must be back on "all" for the sent staging entry to be
  // listed. The last step goes back three days after two days and two minutes forward, which puts
  // now 23 h 58 min before the start and the newest records in the future.
  const std::vector<Change> changes = {
      {"nothing", [](State&) {}},
      {"a record's title", [](State& s) { s.history[1].title = "renamed"; }},
      {"a record's outcome", [](State& s) { s.history[2].success = true; }},
      {"a record added", [&](State& s) { s.history.push_back(record("new", "sent", "text")); }},
      {"a record removed", [](State& s) { s.history.erase(s.history.begin()); }},
      {"the filter", [](State& s) { s.history_filter = "received"; }},
      {"the search", [](State& s) { s.history_search = "R3"; }},
      {"the search cleared",
       [](State& s) {
         s.history_search.clear();
         s.history_filter = "all";
       }},
      {"every visible entry selected",
       [](State& s) {
         for (const auto& r : s.history) s.selected_history.insert(r.id);
       }},
      {"the selection emptied", [](State& s) { s.selected_history.clear(); }},
      {"an entry opened", [](State& s) { s.expanded_history = {"opened"}; }},
      {"the open entry's file grew",
       [&](State&) { write_file(dir.path() + "/opened.bin", std::string(900'000, 'y')); }},
      {"the open entry's file removed", [&](State&) { fs::remove(dir.path() + "/opened.bin"); }},
      {"the language", [&](State&) { language = "en"; }},
      {"a minute passed under the staging entry", [&](State&) { now += 60'000; }},
      {"the staging entry expired", [&](State&) { now += 60'000; }},
      {"the file its retry needs removed", [&](State&) { fs::remove(dir.path() + "/kept.txt"); }},
      {"the day turned", [&](State&) { now += 86'400'000; }},
      {"another day turned", [&](State&) { now += 86'400'000; }},
      {"the clock set back", [&](State&) { now -= 3 * 86'400'000ull; }},
  };
  // Fills the memo before the first change, so that even "nothing" is compared against rows that
  // could be reused.
  pass();
  for (const auto& change : changes) {
    change.apply(*shared->borrow());
    pass();
    Shown kept = shown();
    // Dropping the memo makes the next pass build the rows from scratch. The memo that pass leaves
    // behind is the one the following change is tested against.
    shared->borrow()->history_rows_memo.reset();
    pass();
    EXPECT_EQ(kept, shown()) << change.name;
    // Two empty lists would be equal too, so a change that left nothing visible would test
    // nothing.
    EXPECT_FALSE(kept.rows.empty()) << change.name;
  }
}

// What an entry shows in either language: the method key the icon compares, titles kept in their
// source form, and a failed entry opening with its reason.
TEST_F(HistoryPage, EntriesInEitherLanguage) {
  const std::string reason = "folder transfer does not follow symbolic links: /home/u/d/link";
  {
    auto state = shared->borrow();
    auto relayed = record("relayed", "sent");
    relayed.method = ui::TransferRoute::Relay;
    relayed.success = true;
    auto failed = record("failed", "sent", "folder");
    // The failure reason is kept in the status field and must come out as the first detail, ahead
    // of the folder item.
    failed.status = reason;
    failed.items = {{"d", "", "folder", dir.path() + "/d", ""}};
    auto batch = record("batch", "sent", "batch");
    batch.title = "3 个项目";
    batch.success = true;
    auto waiting = record("waiting", "received");
    waiting.title = "来自：Phone";
    waiting.status = "接收失败：传输进程意外结束，未给出原因。";
    state->history = {relayed, failed, batch, waiting};
  }
  struct Case {
    std::string language;
    std::string batch_title, waiting_title, unknown_reason;
  };
  for (const auto& c :
       {Case{"en", "3 items", "From: Phone",
             "Receive failed: the transfer process ended without giving a reason."},
        Case{"zh-CN", "3 个项目", "来自：Phone", "接收失败：传输进程意外结束，未给出原因。"}}) {
    SCOPED_TRACE(c.language);
    // Keyed by id, so the checks do not depend on the order of the rows.
    std::map<std::string, ui::HistoryRow> rows;
    std::vector<ui::HistoryDetailRow> details;
    // Replaces the open entry and publishes the rows in the case's language. The details model
    // describes the open entry, so it has to be read again for each id.
    auto shown = [&](const std::string& open) {
      auto state = shared->borrow();
      state->expanded_history = {open};
      ui::publish_history_rows(*window, *state, c.language);
      rows.clear();
      details.clear();
      for (int k = 0; k < state->models.history_items->count(); ++k) {
        auto row = state->models.history_items->row(k);
        rows[row.id.toStdString()] = row;
      }
      for (int k = 0; k < state->models.history_details->count(); ++k)
        details.push_back(state->models.history_details->row(k));
    };
    shown("failed");
    // The key is the same Chinese word in both passes, while titles and reasons follow the
    // language.
    EXPECT_EQ(rows["relayed"].method, "中继");
    // No route was set on this record, which gives the key for an unknown method.
    EXPECT_EQ(rows["failed"].method, "未知");
    EXPECT_EQ(rows["batch"].title.toStdString(), c.batch_title);
    EXPECT_EQ(rows["waiting"].title.toStdString(), c.waiting_title);
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0].kind, "content");
    // This reason is not translated: the text is expected as stored in both languages, unlike the
    // one of "waiting" below.
    EXPECT_EQ(details[0].text_content.toStdString(), reason);
    EXPECT_EQ(details[1].kind, "folder");

    shown("waiting");
    EXPECT_TRUE(rows["waiting"].can_expand);
    ASSERT_FALSE(details.empty());
    EXPECT_EQ(details[0].text_content.toStdString(), c.unknown_reason);

    shown("relayed");
    for (const auto& detail : details)
      EXPECT_NE(detail.kind, "content") << "a sent file has no reason";
  }
}

// A staged send's entry counts down to its expiry until its recipient is seen online after the
// staging; then it says the package was retrieved, in either language, stops counting, expires
// no more and offers no retry. A heartbeat from before the staging, another favourite and a
// received entry leave it as it was.
TEST_F(HistoryPage, AStagedEntryFollowsThePickup) {
  uint64_t now = 1'797'000'000'000;
  const std::string secret(64, '1');
  // The endpoint id is derived by the engine from a fixed secret, so the favourite and the
  // heartbeats carry a real and repeatable id.
  const std::string endpoint = *engine::identity_endpoint_id_from_secret(secret);
  {
    auto state = shared->borrow();
    state->clock.wall_ms = [&now] { return now; };
    // The favourite is stored under its endpoint id but also holds the short code, and it is this
    // code that the staged record names as its peer.
    state->favorites[endpoint] = ui::FavoriteDevice{"BBBBB22222", "Desk B", endpoint, {}, false};
    auto staged = record("staged", "sent", "staging");
    staged.time_ms = now;
    staged.peer_endpoint_id = "BBBBB22222";
    staged.success = true;
    staged.location = R"({"expires_at_ms":)" + std::to_string(now + 3 * 3'600'000) + "}";
    state->history = {staged};
  }
  // Publishes afresh on each call, since the text depends on the clock and the language. Row 0 is
  // the staged entry, the sole record here.
  auto row = [&](const std::string& language) {
    auto state = shared->borrow();
    ui::publish_history_rows(*window, *state, language);
    return state->models.history_items->row(0);
  };
  // The endpoint is the same in each call; the code, the online flag and the time last seen are
  // what vary. That time is in seconds while the clock counts milliseconds, hence the divisions by
  // 1000.
  auto seen = [&](const std::string& code, bool online, uint64_t last_seen_secs) {
    room::IdentityRecord identity;
    identity.endpoint_id = endpoint;
    identity.online = online;
    identity.last_seen_secs = last_seen_secs;
    ui::handle_favorite_status(*shared->borrow(), ui::UiEvent::FavoriteStatus{code, identity});
  };
  EXPECT_EQ(row("en").summary.toStdString(),
            "Staged, waiting for the recipient, 3 h 0 min left, only their device can retrieve it");
  now += 60'000;
  seen("BBBBB22222", false, now / 1000);
  // One minute has passed since the staging, so a time 120 seconds back lies a minute before it
  // and says nothing about a pickup.
  seen("BBBBB22222", true, (now - 120'000) / 1000);
  seen("CCCCC33333", true, now / 1000);
  EXPECT_EQ(row("en").status_text.toStdString(), "Waiting for the recipient");
  // Zero means not collected: being offline, being seen too early and carrying another code have
  // each left the entry alone.
  EXPECT_EQ(ui::staging_collected_ms(shared->borrow()->history[0]), 0u);

  seen("BBBBB22222", true, now / 1000);
  // now is a whole number of seconds here, so the trip through last_seen_secs loses nothing and
  // the times can be compared exactly.
  EXPECT_EQ(ui::staging_collected_ms(shared->borrow()->history[0]), now);
  for (auto [language, summary, status] :
       {std::tuple{"en", "Staged, retrieved by the recipient's device when it came online",
                   "Retrieved"},
        std::tuple{"zh-CN", "已暂存 · 对方设备上线后已取件", "已取件"}}) {
    SCOPED_TRACE(language);
    auto shown = row(language);
    EXPECT_EQ(shown.summary.toStdString(), summary);
    EXPECT_EQ(shown.status_text.toStdString(), status);
    EXPECT_EQ(shown.status, "success");
    EXPECT_FALSE(shown.can_retry);
  }
  // Four hours on is past the three-hour expiry, so a status that still looked at the expiry would
  // change here.
  now += 4 * 3'600'000;
  EXPECT_EQ(row("en").status_text.toStdString(), "Retrieved")
      << "a retrieved package expires no more";
  // The test itself saves nothing, so a pickup found in the file was written while the heartbeat
  // was handled.
  auto stored = ui::parse_history_text(read_file(dir.path() + "/history.tsv"));
  ASSERT_EQ(stored.records.size(), 1u);
  // Taking the four hours off again gives the moment of the pickup, not the time of this check.
  EXPECT_EQ(ui::staging_collected_ms(stored.records[0]), now - 4 * 3'600'000) << "kept in the file";
}

TEST(HistoryVisibility, FilterSearchAndReceivedFolders) {
  auto folder = record("folder", "received", "folder");
  folder.location = "/recv/Photos";
  // Lies inside the received folder, with the same target and time, so the folder's entry already
  // stands for it.
  auto inside = record("inside", "received", "file");
  inside.location = "/recv/Photos/a.jpg";
  // The same path from another target: the folder must not hide it, so the path alone does not
  // decide.
  auto other_target = inside;
  other_target.id = "other";
  other_target.target = "Phone";
  auto sent = record("Report", "sent");
  std::vector<ui::TransferRecord> all = {folder, inside, other_target, sent};
  struct Case {
    const ui::TransferRecord* record;
    const char* filter;
    const char* search;
    bool visible;
  };
  // A file covered by its folder stays hidden even when the search names it. The filter word is
  // exact, so "Sent" matches nothing, while the search ignores case and also looks at the target,
  // as "desk" shows.
  Case cases[] = {
      {&inside, "all", "", false},      {&inside, "received", "inside", false},
      {&other_target, "all", "", true}, {&folder, "received", "", true},
      {&sent, "received", "", false},   {&sent, "sent", "", true},
      {&sent, "Sent", "", false},       {&sent, "all", "report", true},
      {&sent, "all", "phone", false},   {&folder, "all", "desk", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::history_record_is_visible(all, c.filter, c.search, *c.record), c.visible)
        << c.record->id << " " << c.filter << " '" << c.search << "'";
  // One answer for the whole list, as the rows and the visible ids ask it, says the same.
  for (const auto& c : cases)
    EXPECT_EQ(ui::HistoryVisibility(all, c.filter, c.search)(*c.record), c.visible)
        << c.record->id << " " << c.filter << " '" << c.search << "'";
  // A second folder of the same device, received earlier and higher up, hides the file too; a
  // folder received after the file does not.
  auto later_folder = folder;
  later_folder.id = "later";
  later_folder.location = "/recv";
  // One millisecond after the file is enough for the folder to count as later. It contains
  // /recv/Other/b.jpg by path, so the time alone keeps the file visible.
  later_folder.time_ms = inside.time_ms + 1;
  // Keeps the file's own time, so a folder of the same millisecond still hides what lies under it.
  auto earlier_root = folder;
  earlier_root.id = "root";
  earlier_root.location = "/recv";
  auto outside = inside;
  outside.id = "outside";
  outside.location = "/recv/Other/b.jpg";
  const std::vector<ui::TransferRecord> later_list = {folder, later_folder, outside};
  EXPECT_TRUE(ui::HistoryVisibility(later_list, "all", "")(outside));
  const std::vector<ui::TransferRecord> root_list = {earlier_root, outside};
  EXPECT_FALSE(ui::HistoryVisibility(root_list, "all", "")(outside));
}

TEST(HistoryDetails, ItemsOfOldRecordsAndTheSummary) {
  auto two = record("two", "sent", "batch");
  // No items are stored, so the details must be put together from the names and the location:
  // "/data" and "b.txt" give "/data/b.txt".
  two.item_names = {"a.txt", "b.txt"};
  two.location = "/data";
  auto items = ui::history_item_details(two);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].path, "/data/b.txt");
  auto text = record("t", "sent", "text");
  text.item_names = {"文本消息"};
  // For a text record without items, the status field supplies the message itself.
  text.status = "hello";
  items = ui::history_item_details(text);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, "text");
  EXPECT_EQ(items[0].text, "hello");

  // A receive that failed before the sender named anything: its title is the window's label for
  // a receive, not an item, in the file as read back after a restart too.
  auto early = record("接收任务", "received", "batch");
  early.item_names.clear();
  EXPECT_TRUE(ui::history_item_details(early).empty());
  // Reading normally lets the title stand in for missing names, as the old file test shows; for
  // this record it must not, or the label would come back as an item.
  auto read_back = ui::parse_history_text(ui::history_file_text({early})).records;
  ASSERT_EQ(read_back.size(), 1u);
  EXPECT_TRUE(read_back[0].item_names.empty());
  EXPECT_TRUE(ui::history_item_details(read_back[0]).empty());
  EXPECT_EQ(ui::history_content_summary("de", ui::history_item_details(read_back[0])),
            ui::history_content_summary("de", {}));

  std::vector<ui::HistoryItemRecord> mixed = {{"t", "", "text", "", "12345"},
                                              {"p1", "", "clipboard-image", "", ""},
                                              {"p2", "", "file", "/x/P2.PNG", ""}};
  // "12345" is five bytes. The file P2.PNG counts as an image by its ending, whatever the case,
  // and joins the clipboard image to make two.
  EXPECT_EQ(ui::history_content_summary("zh-CN", mixed), "文本 5 字节，图片 2 张");
  EXPECT_EQ(ui::history_content_summary("en", mixed).find(" · ") != std::string::npos, true);
  std::vector<ui::HistoryItemRecord> files = {
      {"a", "", "file", "", ""}, {"b", "", "file", "", ""}, {"c", "", "file", "", ""}};
  // With three files the summary names the first two and gives the total; with two it names both
  // and needs no count.
  EXPECT_EQ(ui::history_content_summary("zh-CN", files), "文件 a、b 等 3 个文件");
  files.pop_back();
  EXPECT_EQ(ui::history_content_summary("zh-CN", files), "文件 a、b");
  EXPECT_EQ(ui::history_content_summary("zh-CN", {}), "查看本次传输内容");
  EXPECT_EQ(ui::history_pairing_code("配对码 ab-12cd"), "AB12CD");
  // Dashes are dropped and letters raised to capitals, but what is left must be long enough: "ab1"
  // gives an empty code and not a partial one.
  EXPECT_EQ(ui::history_pairing_code("配对码 ab1"), "");
}

TEST_F(HistoryPage, RetryRefusalsLeaveTheSendListAlone) {
  TempDir files;
  write_file(files.path() + "/keep.txt", "k");
  auto failed = record("failed", "sent", "batch");
  // One file exists and the other does not. The missing one must stop the whole retry, so keep.txt
  // is not attached either.
  failed.items = {{"keep.txt", "", "file", files.path() + "/keep.txt", ""},
                  {"gone.txt", "", "file", files.path() + "/gone.txt", ""}};
  auto lan = record("lan", "sent", "file");
  lan.target = "Someone's laptop";
  lan.cancelled = true;
  lan.items = {{"keep.txt", "", "file", files.path() + "/keep.txt", ""}};
  auto empty_text = record("empty", "sent", "text");
  // Whitespace counts as no content, so this text cannot be retried.
  empty_text.items = {{"文本消息", "", "text", "", "  \n"}};
  auto done = record("done", "sent");
  done.success = true;
  auto staged = record("staged", "sent", "staging");
  // An expiry of 1 ms lies far before the fixture's clock, and the state has no favourites, so the
  // content can be restored but not its recipient.
  staged.location = "{\"expires_at_ms\":1,\"id\":\"s\",\"transfer_id\":\"t\"}";
  staged.items = lan.items;
  shared->borrow()->history = {failed, lan, empty_text, done, staged};

  struct Case {
    const char* id;
    const char* send_text;
    std::string notice;
    size_t attachments;
    std::string toast;
  };
  // The first two cases use the same record: the "x" in the send field is refused before the files
  // are looked at, while blanks do not count as content and let the check go on to gone.txt. A
  // successful record is refused without a message.
  Case cases[] = {
      {"failed", "x", "请先发送或清空当前内容后再重试。", 0, ""},
      {"failed", "   ", "历史文件 gone.txt 不存在，无法重试。", 0, ""},
      {"empty", "", "历史记录中没有可重试的内容。", 0, ""},
      {"done", "", "", 0, ""},
      {"staged", "", "原常用设备已不存在，请重新选择设备后发送。", 1, ""},
      // A LAN name is no proof of the device: the content comes back, nothing is sent.
      {"lan", "", "", 1, "发送内容已恢复，请选择设备后重试。"},
  };
  for (const auto& c : cases) {
    {
      // Clears what the previous case left behind, in a block of its own so that the borrow ends
      // before the handler works on the same state.
      auto state = shared->borrow();
      state->attachments.clear();
      state->notice.clear();
      state->toast.clear();
      // Set anew for each case, so the empty value expected for "lan" shows that the retry cleared
      // it and not that it was never set.
      state->selected_device = "lan-peer";
    }
    window->set_send_text(c.send_text);
    window->invoke_retry_history_record(c.id);
    auto state = shared->borrow();
    EXPECT_EQ(state->notice, c.notice) << c.id;
    EXPECT_EQ(state->attachments.size(), c.attachments) << c.id;
    EXPECT_EQ(state->toast, c.toast) << c.id;
    // Whatever the outcome, nothing may have started sending.
    EXPECT_TRUE(state->processes.empty()) << c.id;
    if (std::string(c.id) == "lan") {
      EXPECT_EQ(state->selected_device, "");
    }
  }
}

}  // namespace

namespace {

// The start-up of the state loads the history and writes it back only when a record was
// repaired.
TEST(HistoryAtStart, RewrittenOnlyAfterARepair) {
  ::setenv("KAVRI_RENDEZVOUS_URL", "http://127.0.0.1:9", 1);
  for (bool repair : {false, true}) {
    SCOPED_TRACE(repair ? "repair" : "clean");
    TempDir dir;
    // The file exists in both rounds; whether the record's location points to it is what decides
    // if there is a repair.
    fs::path saved = fs::path(dir.path()) / "got (1).txt";
    write_file(saved, "x");
    auto r = record("x", "received");
    r.title = "got.txt";
    r.item_names = {"got.txt"};
    // An empty location gives the loader no name on disk to compare with, so got.txt stays as it
    // is.
    r.location = repair ? saved.string() : "";
    std::string text = ui::history_line(r);
    write_file(fs::path(dir.path()) / "history.tsv", text);
    // Goes through the full start-up and not load_history alone, so a save made elsewhere during
    // start-up would show in the file as well.
    ui::AppState state = ui::AppState::create(dir.path(), ui::make_event_queue());
    ASSERT_EQ(state.history.size(), 1u);
    std::string now = read_file(fs::path(dir.path()) / "history.tsv");
    if (repair) {
      EXPECT_EQ(state.history[0].title, "got (1).txt");
      // With one record the file is exactly that record's line, so this also checks that no LF
      // follows it.
      EXPECT_EQ(now, ui::history_line(state.history[0]));
    } else {
      EXPECT_EQ(now, text);
    }
  }
}

}  // namespace
