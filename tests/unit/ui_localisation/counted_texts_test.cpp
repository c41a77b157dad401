// Counted texts take the number's form: the singular where the language has one and the count is
// singular, the text as it stands otherwise; in glue texts built now and in texts stored
// in Chinese and translated when shown, and in the transfer notification.
#include <gtest/gtest.h>

#include <QString>

#include <set>
#include <string>
#include <vector>

#include "ui/desktop_services/system_notifications.h"
#include "ui/localisation/localisation.h"

namespace {

using Values = std::vector<std::string>;

TEST(CountedTexts, TheSingularWhereTheLanguageHasOne) {
  struct Case {
    const char *language, *source;
    Values values;
    const char* shown;
  } cases[] = {
      {"en", "已删除 {0} 条历史记录", {"1"}, "Deleted 1 history entry"},
      {"en", "已删除 {0} 条历史记录", {"2"}, "Deleted 2 history entries"},
      {"en", "已删除 {0} 条历史记录", {"0"}, "Deleted 0 history entries"},
      {"en", "已删除 {0} 条历史记录", {"11"}, "Deleted 11 history entries"},
      {"fr", "已删除 {0} 条历史记录", {"0"}, "0 entrée d'historique supprimée"},
      {"fr", "已删除 {0} 条历史记录", {"2"}, "2 entrées d'historique supprimées"},
      {"de", "已添加 {0} 个文件，共 {1}", {"1", "1 B"}, "1 Datei hinzugefügt, insgesamt 1 B"},
      {"en", "已添加 {0} 个文件，共 {1}", {"1", "1 B"}, "Added 1 file, 1 B total"},
      {"en", "已添加 {0} 个文件，共 {1}", {"3", "1"}, "Added 3 files, 1 total"},
      {"ja", "已删除 {0} 条历史记录", {"1"}, "履歴を 1 件削除しました"},
      {"zh-CN", "已删除 {0} 条历史记录", {"1"}, "已删除 1 条历史记录"},
      // Two counts: each combination has its form.
      {"en", "{} 个文件夹，{} 个文件", {"1", "1"}, "1 folder, 1 file"},
      {"en", "{} 个文件夹，{} 个文件", {"1", "4"}, "1 folder, 4 files"},
      {"en", "{} 个文件夹，{} 个文件", {"2", "1"}, "2 folders, 1 file"},
      {"en", "{} 个文件夹，{} 个文件", {"2", "4"}, "2 folders, 4 files"},
      {"es", "{} 个文件夹，{} 个文件", {"1", "4"}, "1 carpeta, 4 archivos"},
      {"en",
       "共 {0} 条历史记录，发送 {1} 条，接收 {2} 条",
       {"1", "1", "0"},
       "1 history entry: 1 sent, 0 received"},
      {"de", "图片 {0} 张", {"1"}, "1 Bild"},
      {"en", "图片 {0} 张", {"1"}, "Images: 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::ui_format(c.language, c.source, c.values), c.shown)
        << c.language << " " << c.source;
  }
}

TEST(CountedTexts, StoredChineseTextsTakeTheFormWhenShown) {
  EXPECT_EQ(ui::ui_text_for_display("en", "已清空 1 条历史记录"), "Cleared 1 history entry");
  EXPECT_EQ(ui::ui_text_for_display("en", "已清空 5 条历史记录"), "Cleared 5 history entries");
  EXPECT_EQ(ui::ui_text_for_display("it", "包含 1 个项目"), "Contiene 1 elemento");
  EXPECT_EQ(ui::ui_text_for_display("en", "1 个文件夹，1 个文件"), "1 folder, 1 file");
  // A form's own key is no template: a text that ends in the mark stays as it is.
  EXPECT_EQ(ui::ui_text_for_display("en", "已清空 1 条历史记录 #one:0"),
            "已清空 1 条历史记录 #one:0");
}

TEST(CountedTexts, WhichFormTheCountsAsk) {
  const std::vector<std::set<size_t>> forms = {{1}, {2}, {1, 2}};
  EXPECT_EQ(ui::singular_form("en", Values{"x", "1", "5"}, forms), 0u);
  EXPECT_EQ(ui::singular_form("en", Values{"x", "5", "1"}, forms), 1u);
  EXPECT_EQ(ui::singular_form("en", Values{"x", "1", "1"}, forms), 2u);
  // The value of an index no form names is no count.
  EXPECT_EQ(ui::singular_form("en", Values{"1", "5", "5"}, forms), std::nullopt);
  EXPECT_EQ(ui::singular_form("fr", Values{"x", "0", "5"}, forms), 0u);
  EXPECT_EQ(ui::singular_form("ko", Values{"x", "1", "1"}, forms), std::nullopt);
  // "01" and "1.0" are no singular numbers.
  EXPECT_EQ(ui::singular_form("en", Values{"x", "01", "1.0"}, forms), std::nullopt);
  EXPECT_EQ(ui::singular_form_indexes("0,2"), (std::set<size_t>{0, 2}));
}

// The notification of a finished transfer, in the catalog of a language other than Chinese.
TEST(CountedTexts, TheTransferNotificationReadsInTheLanguage) {
  struct Case {
    const char* language;
    bool send, succeeded, cancelled;
    std::uint64_t images, files;
    const char *title, *body;
  } cases[] = {
      {"en", true, true, false, 1, 0, "RarorUvud · Send: Success", "Images: 1 · P2P direct"},
      {"en", false, false, false, 0, 2, "RarorUvud · Receive: Failed", "Files: 2 · P2P direct"},
      {"de", true, false, true, 1, 1, "RarorUvud · Senden: Abgebrochen",
       "1 Bild · 1 Datei · P2P direkt"},
      {"fr", true, true, false, 2, 0, "RarorUvud · Envoyer\u00a0: Réussi", "2 images · P2P direct"},
  };
  for (const auto& c : cases) {
    ui::TransferNotificationFacts facts;
    facts.is_send = c.send;
    facts.succeeded = c.succeeded;
    facts.cancelled = c.cancelled;
    facts.images = c.images;
    facts.files = c.files;
    facts.method = ui::TransferRoute::Direct;
    const std::string language = c.language;
    auto text = ui::transfer_notification_text(facts, [&](const QString& source) {
      return QString::fromStdString(ui::ui_text(language, source.toStdString()));
    });
    EXPECT_EQ(text.title.toStdString(), c.title) << c.language;
    EXPECT_EQ(text.body.toStdString(), c.body) << c.language;
  }
}

}  // namespace
