// The content summary of a history entry lists its file names and joins its parts with the marks
// of the window's language: the Chinese list marks only in Chinese and Japanese.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/history/history_details.h"

namespace {

TEST(HistorySummaryLanguage, ListMarksFollowTheLanguage) {
  const std::vector<ui::HistoryItemRecord> two = {{"a.txt", "", "file", "", ""},
                                                  {"b.txt", "", "file", "", ""}};
  std::vector<ui::HistoryItemRecord> three = two;
  three.push_back({"c.txt", "", "file", "", ""});
  const std::vector<ui::HistoryItemRecord> mixed = {{"t", "", "text", "", "hi"},
                                                    {"p", "", "clipboard-image", "", ""},
                                                    {"a.txt", "", "file", "", ""}};
  struct Case {
    const char* language;
    const std::vector<ui::HistoryItemRecord>* items;
    const char* summary;
  } cases[] = {
      {"en", &two, "File a.txt, b.txt"},
      {"en", &three, "a.txt, b.txt and 3 files in all"},
      {"en", &mixed, "Text: 2 bytes · Images: 1 · File a.txt"},
      {"fr", &two, "Fichier a.txt, b.txt"},
      {"fr", &mixed, "Texte de 2 octets · 1 image · Fichier a.txt"},
      {"ja", &two, "ファイル a.txt、b.txt"},
      {"ja", &mixed, "テキスト 2 バイト，画像 1 枚，ファイル a.txt"},
      {"zh-CN", &three, "文件 a.txt、b.txt 等 3 个文件"},
      {"zh-CN", &mixed, "文本 2 字节，图片 1 张，文件 a.txt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::history_content_summary(c.language, *c.items), c.summary) << c.language;
}

}  // namespace
