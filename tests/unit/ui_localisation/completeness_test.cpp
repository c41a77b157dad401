// Every text the desktop shows has a translation: each Chinese literal of the glue is a key of all
// seven catalogs, and every marked text of the markup is translated in all eight window tables.
// A failure also writes the missing texts as a table (see scripts/l10n_merge.py) into the build
// folder, ready to be filled in.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"
#include "ui/localisation/localisation.h"
#include "unit/ui_localisation/source_texts.h"

namespace fs = std::filesystem;

namespace {

const fs::path kProject = fs::path(KAVRI_TEST_SOURCE_DIR).parent_path();
const std::vector<std::string> kCatalogCodes = {"en", "fr", "it", "ja", "es", "de", "ko"};
const std::vector<std::string> kWindowLanguages = {"de", "en", "es", "fr",
                                                   "it", "ja", "ko", "zh_CN"};

// Literals that are never shown, each with the reason.
const std::map<std::string, std::string> kNotShown = {
    {"--- {}：已启动 ---", "in-app log line written as is, like the engine's own log lines"},
    {"--- {} 子进程已退出（{}）---", "in-app log line written as is"},
    {"日志文件：{}", "in-app log line written as is"},
};

struct MissingTable {
  std::set<std::string> sources;
  void write(const fs::path& path, const std::vector<std::string>& columns) const {
    if (sources.empty()) {
      fs::remove(path);
      return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "source";
    for (const auto& c : columns) out << '\t' << c;
    out << '\n';
    for (const auto& s : sources) out << s << std::string(columns.size(), '\t') << '\n';
  }
};

TEST(CatalogCompleteness, EveryChineseLiteralIsTranslatedEverywhere) {
  auto literals = l10n_test::chinese_literals(kProject / "src" / "ui");
  ASSERT_GT(literals.size(), 100u) << "the scan found too few texts; is the source folder right?";
  MissingTable missing;
  for (const auto& [text, where] : literals) {
    if (kNotShown.contains(text)) continue;
    for (const auto& code : kCatalogCodes) {
      const auto* catalog = ui::ui_catalog(code);
      ASSERT_NE(catalog, nullptr) << code;
      auto found = catalog->find(text);
      if (found == catalog->end()) {
        ADD_FAILURE() << code << " lacks \"" << text << "\" (" << where << ")";
        missing.sources.insert(text);
        continue;
      }
      EXPECT_EQ(l10n_test::placeholder_indexes(found->second), l10n_test::placeholder_indexes(text))
          << code << ": \"" << found->second << "\" for \"" << text << "\"";
    }
  }
  missing.write(fs::path(KAVRI_TEST_BINARY_DIR) / "l10n-missing-catalog.tsv", kCatalogCodes);
}

// The source of a counted text's singular form, or nothing for any other entry.
std::optional<std::string> counted_source(const std::string& key) {
  auto mark = key.find(ui::kSingularMark);
  if (mark == std::string::npos) return std::nullopt;
  return key.substr(0, mark);
}

TEST(CatalogCompleteness, AllCatalogsHoldTheSameTextsWithTheirPlaceholders) {
  const auto* english = ui::ui_catalog("en");
  ASSERT_NE(english, nullptr);
  for (const auto& code : kCatalogCodes) {
    const auto* catalog = ui::ui_catalog(code);
    ASSERT_NE(catalog, nullptr) << code;
    for (const auto& [source, translation] : *english) {
      if (counted_source(source)) continue;
      EXPECT_TRUE(catalog->contains(source)) << code << " lacks \"" << source << "\"";
    }
    for (const auto& [source, translation] : *catalog) {
      if (counted_source(source)) continue;
      EXPECT_TRUE(english->contains(source)) << "only " << code << " has \"" << source << "\"";
      EXPECT_FALSE(translation.empty()) << code << ": \"" << source << "\"";
      EXPECT_EQ(l10n_test::placeholder_indexes(translation), l10n_test::placeholder_indexes(source))
          << code << ": \"" << translation << "\" for \"" << source << "\"";
      if (code != "ja" && code != "ko") {
        EXPECT_FALSE(l10n_test::has_ideograph(translation))
            << code << ": \"" << translation << "\" still holds Chinese";
      }
    }
  }
}

// A singular form belongs to an entry of the same catalog, takes its placeholders and names counts
// that the source has; only languages with a singular number have them.
TEST(CatalogCompleteness, SingularFormsBelongToACountedTextOfTheirCatalog) {
  size_t forms = 0;
  for (const auto& code : kCatalogCodes) {
    const auto* catalog = ui::ui_catalog(code);
    ASSERT_NE(catalog, nullptr) << code;
    for (const auto& [key, translation] : *catalog) {
      auto source = counted_source(key);
      if (!source) continue;
      ++forms;
      EXPECT_TRUE(ui::is_singular_count(code, "1"))
          << code << " has no singular: \"" << key << "\"";
      auto base = catalog->find(*source);
      ASSERT_NE(base, catalog->end()) << code << ": \"" << key << "\" without its text";
      EXPECT_EQ(l10n_test::placeholder_indexes(translation),
                l10n_test::placeholder_indexes(*source))
          << code << ": \"" << translation << "\" for \"" << key << "\"";
      auto counts = ui::singular_form_indexes(
          std::string_view(key).substr(source->size() + ui::kSingularMark.size()));
      EXPECT_FALSE(counts.empty()) << code << ": \"" << key << "\"";
      for (size_t index : counts) {
        auto indexes = l10n_test::placeholder_indexes(*source);
        EXPECT_TRUE(std::find(indexes.begin(), indexes.end(), index) != indexes.end())
            << code << ": \"" << key << "\" counts a value the text does not have";
      }
    }
  }
  EXPECT_GT(forms, 20u);
}

// The text-field menu of the toolkit shows in English in every language.
const std::set<std::string> kStaysEnglish = {"Undo", "Redo", "Cut", "Copy", "Paste", "Select All"};
// A language's own name in the language list is written in that language everywhere.
const std::set<std::string> kOwnLanguageNames = {"日本語",  "Français", "Italiano",
                                                 "Español", "Deutsch",  "한국어"};
// The Chinese table repeats the source except for two section titles.
const std::map<std::string, std::string> kChineseWithParentheses = {
    {"常用设备 {0}", "常用设备 ({0})"},
    {"附近设备 {0}", "附近设备 ({0})"},
};

struct WindowMessage {
  std::string context;
  std::string source;
  std::string translation;
  bool finished = false;
};

std::vector<WindowMessage> read_window_table(const fs::path& path) {
  QFile file(QString::fromStdString(path.string()));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  QXmlStreamReader xml(&file);
  std::vector<WindowMessage> messages;
  std::string context;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"name") context = xml.readElementText().toStdString();
    if (xml.name() == u"message") messages.push_back({context, "", "", false});
    if (xml.name() == u"source") messages.back().source = xml.readElementText().toStdString();
    if (xml.name() == u"translation") {
      QString type = xml.attributes().value(QStringLiteral("type")).toString();
      std::string text = xml.readElementText().toStdString();
      if (type == QStringLiteral("vanished") || type == QStringLiteral("obsolete")) {
        messages.pop_back();
        continue;
      }
      messages.back().translation = text;
      messages.back().finished = type.isEmpty() && !text.empty();
    }
  }
  EXPECT_FALSE(xml.hasError()) << path << ": " << xml.errorString().toStdString();
  return messages;
}

// Texts that both layers translate but show in different places, each with the reason.
const std::map<std::string, std::string> kShownApart = {
    {"完成", "the glue's task status \"Completed\"; the history page's Done button"},
    {"内容", "the history entry's content block; the Send page's content header"},
};

// A text that the glue and a window both show reads the same in both, in every language.
TEST(WindowTranslations, BothLayersTranslateASharedTextAlike) {
  size_t shared = 0;
  for (const auto& code : kCatalogCodes) {
    const auto* catalog = ui::ui_catalog(code);
    ASSERT_NE(catalog, nullptr) << code;
    auto table = kProject / "ui_markup" / "translations" / ("kavri_" + code + ".ts");
    for (const auto& message : read_window_table(table)) {
      auto found = catalog->find(message.source);
      if (found == catalog->end() || kShownApart.contains(message.source)) continue;
      ++shared;
      EXPECT_EQ(found->second, message.translation)
          << code << ": \"" << message.source << "\" (" << message.context << ")";
    }
  }
  EXPECT_GT(shared, 100u);
}

// lupdate over a copy of the markup, so that the tables in the source tree stay as they are.
TEST(WindowTranslations, LupdateFindsNothingMissingOrUnfinished) {
  test_support::TempDir temp;
  const fs::path work = temp.path();
  fs::copy(kProject / "ui_markup", work / "ui_markup", fs::copy_options::recursive);
  MissingTable missing;
  size_t marked = 0;
  for (const auto& language : kWindowLanguages) {
    fs::path table = work / "ui_markup" / "translations" / ("kavri_" + language + ".ts");
    test_support::ProcessSpec spec;
    spec.program = KAVRI_LUPDATE;
    spec.args = {"-silent",     "-locations",  "none",
                 "-extensions", "qml,js",      (work / "ui_markup").string(),
                 "-ts",         table.string()};
    auto result = test_support::run_process(spec);
    ASSERT_EQ(result.exit_status, 0) << result.err;
    auto messages = read_window_table(table);
    marked = std::max(marked, messages.size());
    for (const auto& message : messages) {
      if (!message.finished) {
        ADD_FAILURE() << language << ": \"" << message.source << "\" (" << message.context
                      << ") is not translated";
        missing.sources.insert(message.source);
        continue;
      }
      EXPECT_EQ(l10n_test::placeholder_indexes(message.translation),
                l10n_test::placeholder_indexes(message.source))
          << language << ": \"" << message.translation << "\"";
      if (kStaysEnglish.contains(message.source) || kOwnLanguageNames.contains(message.source)) {
        EXPECT_EQ(message.translation, message.source) << language;
      } else if (language == "zh_CN") {
        // Chinese has no singular form: a form's entry repeats its counted text.
        std::string source = counted_source(message.source).value_or(message.source);
        auto special = kChineseWithParentheses.find(source);
        EXPECT_EQ(message.translation,
                  special == kChineseWithParentheses.end() ? source : special->second);
      } else if (language != "ja" && language != "ko") {
        EXPECT_FALSE(l10n_test::has_ideograph(message.translation))
            << language << ": \"" << message.translation << "\" still holds Chinese";
      }
    }
  }
  EXPECT_GT(marked, 50u);
  std::vector<std::string> columns = {"en", "fr", "it", "ja", "es", "de", "ko"};
  missing.write(fs::path(KAVRI_TEST_BINARY_DIR) / "l10n-missing-markup.tsv", columns);
}

}  // namespace
