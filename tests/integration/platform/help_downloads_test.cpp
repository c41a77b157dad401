// The Help page's download buttons through the real glue: a click, or the accessible press, on the
// real main window reaches the desktop's opener with exactly the button's address; a click
// anywhere else on the page opens nothing.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <vector>

#include "desktop_session.h"
#include "ui/callbacks/handlers.h"
#include "ui/state/app_state.h"
#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"

namespace {

using desktop_test::DesktopSession;
using desktop_test::record_lines;
using desktop_test::wait_until;

const char* const kPlatforms[] = {"windows", "linux", "macos", "android", "ios"};

// Depth-first search over the visual children, starting with `root` itself. The first match wins,
// so names should be unique below the root that is passed in.
QQuickItem* find_item(QQuickItem* root, const QString& name) {
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = find_item(child, name)) return found;
  }
  return nullptr;
}

// Sends the press and the release straight to the window, in scene coordinates. The release lists
// no held buttons because that field gives the state after the event.
void click(QQuickWindow* window, QPointF at) {
  const QPointF global = window->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QGuiApplication::sendEvent(window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QGuiApplication::sendEvent(window, &release);
}

class HelpDownloads : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(record());
    auto created = ui::AppWindow::create();
    ASSERT_TRUE(created) << created.error().report();
    main = *created;
    shared = std::make_shared<ui::StateCell>(ui::AppState{});
    ui::bind_callbacks(*main, shared);
    main->set_current_page("help");
    // Tall enough that the page does not scroll: every button is where the layout puts it.
    main->window()->resize(1160, 1500);
    ASSERT_TRUE(main->show());
    // The X server applies a resize asynchronously, so positions are not used until the new width
    // has arrived.
    ASSERT_TRUE(wait_until([&] { return main->window()->width() == 1160; }));
    page = find_item(main->window()->contentItem(), "HelpPage");
    ASSERT_NE(page, nullptr);
  }

  static QString record() { return DesktopSession::get().opener_record(); }
  QQuickItem* button(const char* platform) {
    return find_item(page, QStringLiteral("HelpPlatformButton_%1").arg(platform));
  }
  // The next run of the opener, as its argument count and arguments.
  QStringList next_opened() {
    // opened_ counts the lines already consumed, so each call waits for exactly one more. With
    // opened_ at 2 it waits for a third line and returns index 2. On timeout it returns an empty
    // list and leaves the counter alone.
    const qsizetype index = opened_;
    if (!wait_until([&] { return record_lines(record()).size() > index; })) return {};
    ++opened_;
    return record_lines(record())[index].split(u'\t');
  }

  std::shared_ptr<ui::AppWindow> main;
  ui::SharedState shared;
  QQuickItem* page = nullptr;
  qsizetype opened_ = 0;
};

TEST_F(HelpDownloads, EachButtonOpensItsPageOnceByClickAndByAccessiblePress) {
  for (const char* platform : kPlatforms) {
    QQuickItem* item = button(platform);
    ASSERT_NE(item, nullptr) << platform;
    const QString address = item->property("address").toString();
    EXPECT_TRUE(address.startsWith("https://")) << address.toStdString();
    EXPECT_TRUE(address.endsWith(QStringLiteral("/raroruvud#%1").arg(platform)))
        << address.toStdString();

    click(main->window(), item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
    // The opener runs as a separate process, so its line is awaited here before the accessible
    // press. A click that opened the page twice would leave an extra line and fail a later
    // comparison or the count.
    EXPECT_EQ(next_opened(), (QStringList{"1", address})) << platform;

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
    ASSERT_NE(accessible, nullptr) << platform;
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    // A screen reader must announce the same text that the button shows.
    EXPECT_EQ(accessible->text(QAccessible::Name),
              find_item(item, "label")->property("text").toString());
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(next_opened(), (QStringList{"1", address})) << platform << " pressed";
  }
}

TEST_F(HelpDownloads, ClicksElsewhereOnThePageOpenNothing) {
  std::vector<QRectF> buttons;
  for (const char* platform : kPlatforms) {
    QQuickItem* item = button(platform);
    // Each button's rectangle grows by 2 on every side (start at -2, size plus 4), so points right
    // on an edge are not counted as misses.
    buttons.push_back(item->mapRectToScene(QRectF(-2, -2, item->width() + 4, item->height() + 4)));
  }
  const QRectF area = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
  int clicks = 0;
  // Walks a grid of points over the page, 17 apart down and 29 across. A page filling the 1160 by
  // 1500 window would give 40 columns and 89 rows, so the check for more than 1000 clicks shows
  // that the sweep really covered an area.
  for (double y = area.top() + 3; y < area.bottom(); y += 17) {
    for (double x = area.left() + 3; x < area.right(); x += 29) {
      const QPointF at(x, y);
      bool on_button = false;
      for (const auto& r : buttons) on_button = on_button || r.contains(at);
      if (on_button) continue;
      click(main->window(), at);
      ++clicks;
    }
  }
  EXPECT_GT(clicks, 1000);
  // The PC button as a marker: its page is the first and only thing the opener was asked for.
  QQuickItem* pc = button("windows");
  click(main->window(), pc->mapToScene(QPointF(10, 10)));
  EXPECT_EQ(next_opened(), (QStringList{"1", pc->property("address").toString()}));
  EXPECT_EQ(record_lines(record()).size(), 1);
}

}  // namespace
