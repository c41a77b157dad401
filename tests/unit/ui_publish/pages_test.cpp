// The Receive and History pages over the real state and the real publishing pass: what the page
// writes itself outlives the periodic pass, an idle page of a full history is left alone, and a
// picture of each page is kept per language and appearance.
#include <QCoreApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <filesystem>
#include <string>
#include <vector>

#include "publish_fixture.h"
#include "ui/windows/window_language.h"

namespace publish_test {
namespace {

namespace fs = std::filesystem;

// Searches the visual tree by childItems(), depth first, testing an item before its children. The
// first match wins; null comes back when nothing matches or when the start item is null, so a
// caller must be on the page that holds the name.
QQuickItem* find_item(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = find_item(child, name)) return found;
  return nullptr;
}

// Goes on below a match, unlike find_item, and appends without clearing the vector. The order is
// that of the tree, so two walks over an unchanged tree give equal vectors.
void find_items(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& found) {
  if (!item) return;
  if (item->objectName() == name) found.push_back(item);
  for (QQuickItem* child : item->childItems()) find_items(child, name, found);
}

// The state keeps its history oldest first.
ui::TransferRecord record(int n, uint64_t time_ms) {
  ui::TransferRecord r;
  r.id = "rec-" + std::to_string(n);
  r.time_ms = time_ms;
  // Odd numbers are received and even ones sent, so consecutive records alternate between the two
  // directions.
  r.direction = n % 2 ? ui::TransferDirection::Received : ui::TransferDirection::Sent;
  r.kind = "file";
  r.title = "report-" + std::to_string(n) + ".pdf";
  r.status = "完成";
  r.success = true;
  r.target = "studio-mac";
  r.peer = "studio-mac";
  r.bytes = 2048;
  r.item_names = {r.title};
  r.items = {{r.title, "", "file", "/nowhere/" + r.title, ""}};
  r.method = ui::TransferRoute::Direct;
  return r;
}

// Adds to the publishing fixture what real pages need: the models set on the window, a fixed size,
// and a shown window. Tests change pages through show_page, which goes by the state.
class Pages : public Publish {
 protected:
  void SetUp() override {
    Publish::SetUp();
    // The models the application hands the window at start-up.
    window->set_incoming_requests(state.models.incoming_requests);
    window->set_history_items(state.models.history_items);
    window->set_history_details(state.models.history_details);
    window->set_history_image_previews(state.models.history_image_previews);
    // The height bounds how many history cards are created, and the fixed size keeps the pictures
    // comparable with each other.
    window->window()->resize(1160, 790);
    window->window()->show();
  }
  void TearDown() override {
    // The language is chosen by a free function, not on a window, so it is put back to the
    // fixture's language after each test.
    ASSERT_TRUE(ui::select_window_language("zh-CN"));
    Publish::TearDown();
  }
  // Handling an event can queue further ones, as when a page loads, so the loop turns twenty
  // times, each for at most 10 ms.
  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QQuickItem* item(const char* name) {
    return find_item(window->window()->contentItem(), QString::fromLatin1(name));
  }
  // Reads by name from the root object. An unknown name gives an invalid QVariant, which reads as
  // false or as an empty string, so the name must match exactly.
  QVariant root(const char* name) { return window->window()->property(name); }
  void show_page(const std::string& page) {
    // The page is chosen in the state because the pass publishes current_page to the window.
    state.current_page = page;
    pass();
    settle();
  }
};

TEST_F(Pages, WhatThePairingButtonWritesOutlivesThePass) {
  show_page("receive");
  // The code goes straight into the window, not the state. The checks below then show that it was
  // cleared and that no pass brought it back.
  window->window()->setProperty("recv_code", QStringLiteral("482913"));
  window->window()->setProperty("recv_code_valid", true);
  QQuickItem* button = item("pairing_button");
  ASSERT_NE(button, nullptr);
  // Emits the button's signal by name, with an empty string as its argument; the call returns
  // false if no such signature exists.
  ASSERT_TRUE(QMetaObject::invokeMethod(button, "activated", Q_ARG(QString, QString())));
  for (int tick = 0; tick < 3; ++tick) {
    // The test's clock moves with each tick, so the passes run at different times, as periodic
    // ones would.
    wall_ms += 120;
    pass();
    settle();
    EXPECT_TRUE(root("show_receive_pairing_dialog").toBool()) << tick;
    EXPECT_EQ(root("recv_code").toString(), QString()) << tick;
    EXPECT_FALSE(root("recv_code_valid").toBool()) << tick;
  }
}

TEST_F(Pages, AnIdleHistoryPageOfAFullHistoryChangesNoCard) {
  // One record an hour, oldest first: n = 0 lies 499 hours before wall_ms and n = 499 exactly at
  // it.
  for (int n = 0; n < 500; ++n)
    state.history.push_back(record(n, wall_ms - uint64_t(499 - n) * 3'600'000));
  show_page("history");
  std::vector<QQuickItem*> before;
  find_items(window->window()->contentItem(), QStringLiteral("HistoryEntryCard"), before);
  // All 500 records have reached the page, so a small number of cards comes from the view and not
  // from missing rows.
  ASSERT_EQ(item("HistoryPage")->property("row_count").toInt(), 500);
  ASSERT_FALSE(before.empty());
  // Only the cards in or near view exist.
  EXPECT_LT(before.size(), 40u);
  // The spies are attached only once the page is filled, so they count nothing but the five idle
  // passes.
  watch_models();
  models.take();
  for (int tick = 0; tick < 5; ++tick) {
    pass();
    settle();
  }
  // take() leaves out models that gave no signal, so a missing key means silence.
  EXPECT_EQ(models.take().count("history_items"), 0u);
  std::vector<QQuickItem*> after;
  find_items(window->window()->contentItem(), QStringLiteral("HistoryEntryCard"), after);
  // Compares the item pointers in tree order: the same cards must still be there, not new ones
  // with the same content.
  EXPECT_EQ(after, before);
}

TEST_F(Pages, PicturesPerLanguageAndAppearance) {
  fs::path folder = fs::path(KAVRI_TEST_BINARY_DIR) / "screenshots";
  fs::create_directories(folder);
  state.pending_requests.push_back(request("lan-recv:1", "studio-mac"));
  state.pending_code_receives["recv:1-2-3"] = "等待发送方…";
  for (int n = 0; n < 4; ++n)
    state.history.push_back(record(n, wall_ms - uint64_t(3 - n) * 30'000'000));
  // Record 1 gets a second item whose text is held inline, and its id marks it as expanded, so one
  // entry with two different items is in the picture.
  state.history[1].items.push_back({"notes", "", "text", "", "会议纪要：周五前发布。"});
  state.expanded_history.insert(state.history[1].id);
  for (const std::string code : {"en", "zh-CN"}) {
    for (const char* theme : {"light", "dark"}) {
      SCOPED_TRACE(code + " " + theme);
      // The setting governs the texts the pass writes, while select_window_language is a call of
      // its own; both must name the same language.
      state.settings["language"] = code;
      ASSERT_TRUE(ui::select_window_language(code));
      window->set_theme(QString::fromLatin1(theme));
      for (const char* page : {"receive", "history"}) {
        show_page(page);
        // show_page has already run one pass; this one runs over the page once it has loaded,
        // before the picture is taken.
        pass();
        settle();
        QImage picture = window->window()->grabWindow();
        ASSERT_FALSE(picture.isNull());
        std::string file = std::string("page_") + page + "_" + code + "_" + theme + ".png";
        ASSERT_TRUE(picture.save(QString::fromStdString((folder / file).string())));
        // Only the English history title is compared. The other combinations need just a picture
        // that can be taken and saved.
        if (code == "en" && std::string(page) == "history") {
          EXPECT_EQ(item("page_title")->property("text").toString(),
                    QStringLiteral("Transfer history"));
        }
      }
    }
  }
}

}  // namespace
}  // namespace publish_test
