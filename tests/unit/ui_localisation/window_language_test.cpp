/*
 * Switches the window language at run time and checks the texts that created windows then show.
 * Each check selects a language by its code, finds an item by object name in the window's visual
 * tree and compares one of its properties with the expected text. The selection takes no window
 * and outlives a test, so every test selects the language it needs before it reads a text.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>

#include <string>

#include "ui/windows/window_language.h"
#include "ui/windows/windows.h"

namespace {

// The item of that name anywhere below the item, following visual children as well, since a
// repeater's delegates need not be object children of the item that shows them.
QQuickItem* find_named_item(QQuickItem* root, const QString& name) {
  // Searches depth first and tests an item before its children, so the first match in that order
  // wins; null means that the whole subtree has no such name.
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = find_named_item(child, name)) return found;
  }
  return nullptr;
}

QString item_text(ui::WindowObject& window, const char* name, const char* property) {
  // Pending events run first, so that work queued by a language or count change is done before the
  // property is read.
  QCoreApplication::processEvents();
  QQuickItem* item = find_named_item(window.window()->contentItem(), QString::fromUtf8(name));
  // A missing item yields a marker text, so the comparison fails with a visible reason and can be
  // told from an item whose text is empty.
  return item ? item->property(property).toString() : QStringLiteral("<no item>");
}

TEST(WindowLanguage, SelectingRetranslatesOpenWindowsAtOnce) {
  auto created = ui::AppWindow::create();
  ASSERT_TRUE(created) << created.error().report();
  auto main_window = *created;
  main_window->set_app_version(QStringLiteral("1.2.3"));
  auto tasks = *ui::TransferTasksWindow::create();
  tasks->set_active_task_count(4);

  // Both windows exist before the first selection and their version and count are set only once,
  // so each row also shows that the inserted values survive a retranslation.
  const std::tuple<std::string, QString, QString, QString> cases[] = {
      // code, navigation label, version line, tasks window count
      {"en", "Send", "Version 1.2.3", "Transfers in progress · 4"},
      {"fr", "Envoyer", "Version 1.2.3", "Transferts en cours · 4"},
      {"ja", QString::fromUtf8("送信"), QString::fromUtf8("バージョン 1.2.3"),
       QString::fromUtf8("転送が進行中 · 4")},
      {"zh-CN", QString::fromUtf8("发送"), QString::fromUtf8("版本 1.2.3"),
       QString::fromUtf8("进行中的传输 · 4")},
      {"de", "Senden", "Version 1.2.3", QString::fromUtf8("Übertragungen laufen · 4")},
  };
  for (const auto& [code, label, version, count] : cases) {
    auto selected = ui::select_window_language(code);
    ASSERT_TRUE(selected) << selected.error().chain();
    EXPECT_EQ(item_text(*main_window, "RailNavItem_send", "label"), label) << code;
    EXPECT_EQ(item_text(*main_window, "RailVersionText", "text"), version) << code;
    EXPECT_EQ(item_text(*tasks, "count_text", "text"), count) << code;
  }
}

// A window's counted text takes the singular form where the language has one.
TEST(WindowLanguage, AWindowsCountTakesTheNumbersForm) {
  auto main_window = *ui::AppWindow::create();
  const std::tuple<std::string, int, QString> cases[] = {
      {"en", 1, "1 task"},
      {"en", 2, "2 tasks"},
      {"de", 1, QString::fromUtf8("1 Auftrag")},
      {"fr", 1, QString::fromUtf8("1 tâche")},
      {"fr", 3, QString::fromUtf8("3 tâches")},
      {"ja", 1, QString::fromUtf8("タスク 1 件")},
      {"zh-CN", 1, QString::fromUtf8("1 个任务")},
  };
  // The step from German to French changes the language while the count stays 1, and the next one
  // changes the count from 1 to 3 within French, so the label has to follow either change alone.
  for (const auto& [code, count, label] : cases) {
    ASSERT_TRUE(ui::select_window_language(code)) << code;
    main_window->set_transfer_task_count(count);
    EXPECT_EQ(item_text(*main_window, "FooterTasksButton", "label"), label) << code << " " << count;
  }
}

// The toolkit's own texts, as on the buttons of its file dialogs, follow the language too.
TEST(WindowLanguage, TheToolkitsOwnTextsFollowTheLanguage) {
  const std::tuple<std::string, QString> cases[] = {
      {"zh-CN", QString::fromUtf8("取消")},
      {"de", "Abbrechen"},
      {"fr", "Annuler"},
      {"en", "Cancel"},
  };
  for (const auto& [code, cancel] : cases) {
    ASSERT_TRUE(ui::select_window_language(code)) << code;
    // Without a matching translation, translate returns the source text. English comes last, so
    // "Cancel" there shows that the French text no longer applies.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel) << code;
    EXPECT_EQ(ui::window_language(), code);
  }
}

TEST(WindowLanguage, EveryCodeHasATranslationAndOthersFailKeepingTheLast) {
  for (const char* code : {"en", "fr", "it", "ja", "es", "de", "ko", "zh-CN"}) {
    auto selected = ui::select_window_language(code);
    // The streamed part is evaluated only when the expectation fails, so error() is not called on
    // a successful result.
    EXPECT_TRUE(selected) << code << ": " << selected.error().chain();
  }
  auto main_window = *ui::AppWindow::create();
  // The window was created while Chinese, the last code of the loop, was selected. An Italian
  // label at the end therefore needs this selection to take effect and the failed one after it to
  // change nothing.
  ASSERT_TRUE(ui::select_window_language("it"));
  auto failed = ui::select_window_language("xx");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().chain(), "no compiled-in window translation for \"xx\"");
  EXPECT_EQ(item_text(*main_window, "RailNavItem_send", "label"), "Invia");
}

}  // namespace
