// The send bar's arrow pressed in the real main window with the real Send page handlers: its
// first opening dismisses the staging hint for good, in the window and in the settings file.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#include "ui/callbacks/handlers.h"
#include "ui/settings/settings_file.h"
#include "ui/state/state_cell.h"
#include "ui/windows/windows.h"
#include "unit/ui_staging_send/fixture.h"

namespace staging_send_test {
namespace {

// A press and a release of the left button at the item's centre, as the window system gives them.
void click(QQuickWindow& window, QQuickItem& item) {
  QPointF at = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
  QPointF global = window.mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &release);
}

QQuickItem* item_named(QQuickWindow& window, const char* name) {
  return window.findChild<QQuickItem*>(QString::fromLatin1(name));
}

TEST_F(StagingState, FirstDropDownOpeningDismissesTheStagingHintForGood) {
  auto created = ui::AppWindow::create();
  ASSERT_TRUE(created) << created.error().report();
  std::shared_ptr<ui::AppWindow> window = *created;
  auto shared = std::make_shared<ui::StateCell>(std::move(state));
  ui::bind_send_page_callbacks(*window, shared);
  QQuickWindow& quick = *window->window();
  quick.show();
  // Both ways of sending open, the hint not yet dismissed: the bar shows the arrow and the hint.
  window->set_staging_choice_available(true);
  window->set_staging_quick_guide_dismissed(false);
  QCoreApplication::processEvents();
  QQuickItem* arrow = item_named(quick, "SendModeArrow");
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(item_named(quick, "StagingHintBubble"), nullptr);

  click(quick, *arrow);
  // The window's callbacks reach their handlers through the event loop.
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->get_staging_menu_open());
  EXPECT_TRUE(window->get_staging_quick_guide_dismissed());
  EXPECT_EQ(shared->borrow()->settings["stagingQuickGuideDismissed"], "true");
  auto saved = ui::load_settings(ui::settings_file_path(data.path())).settings;
  EXPECT_EQ(saved["stagingQuickGuideDismissed"], "true");
  // Closed by a press outside, the drop-down leaves no hint behind and clears its flag.
  click(quick, *item_named(quick, "send_bar_title"));
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->get_staging_menu_open());
  EXPECT_EQ(item_named(quick, "StagingHintBubble"), nullptr);
}

}  // namespace
}  // namespace staging_send_test
