/*
 * Checks the path from a language setting to a translated text. Language tags and stored settings
 * are reduced to a supported code, the code selects a catalog, and the Chinese source text is the
 * key looked up in it. Placeholders in the result are then found by position and filled by index.
 * The last test builds catalogs from JSON texts given inline, including one that does not parse.
 */
#include "ui/localisation/localisation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The part before the first "-" or "_" decides, whatever its case, and it must match as a whole:
// "eng" does not count as "en". Every "zh" form gives "zh-CN", even with a Hant or TW part.
TEST(SupportedLanguage, ByPrimarySubtag) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"en", "en"},          {"EN-us", "en"},
      {"fr_CA", "fr"},       {"it", "it"},
      {"ja-JP", "ja"},       {"es-419", "es"},
      {"de_AT", "de"},       {"Ko", "ko"},
      {"zh", "zh-CN"},       {"zh-Hant-TW", "zh-CN"},
      {"ZH_tw", "zh-CN"},    {"pt-BR", std::nullopt},
      {"eng", std::nullopt}, {"", std::nullopt},
      {" en", std::nullopt},  // not trimmed
      {"-en", std::nullopt},
  };
  for (const auto& [tag, code] : cases) EXPECT_EQ(ui::supported_language(tag), code) << tag;
}

TEST(NormalizedLanguage, SettingsGiveCodes) {
  // The result depends on the machine running the test, so the table uses the value found here
  // instead of a fixed code.
  const std::string system = ui::system_language();
  const std::tuple<std::string, std::string, std::string> cases[] = {
      // setting, code, preference
      {"system", system, "system"}, {"  SyStem\t", system, "system"}, {"de-CH", "de", "de"},
      {"zh_HK", "zh-CN", "zh-CN"},  {"klingon", "en", "en"},          {"", "en", "en"},
      {"english", "en", "en"},
  };
  // The two functions differ only for "system": the code is resolved to a real language, while the
  // preference stays "system". Unknown or empty settings become "en" in both.
  for (const auto& [setting, code, preference] : cases) {
    EXPECT_EQ(ui::normalized_language(setting), code) << setting;
    EXPECT_EQ(ui::normalized_language_preference(setting), preference) << setting;
  }
}

TEST(SystemLanguage, FirstSupportedPreferredEntryElseEnglish) {
  using List = std::vector<std::string>;
  EXPECT_EQ(ui::first_supported_language(List{"pt-BR", "ja-JP", "de"}), "ja");
  EXPECT_EQ(ui::first_supported_language(List{"pt", "nl"}), "en");
  EXPECT_EQ(ui::first_supported_language(List{}), "en");
}

TEST(TranslationPlaceholders, AutomaticAndExplicitIndexes) {
  using P = ui::TranslationPlaceholder;
  // Each triple holds the start, the end just past the closing brace, and the argument index.
  EXPECT_EQ(ui::translation_placeholders("{}{}{0}"),
            (std::vector<P>{{0, 2, 0}, {2, 4, 1}, {4, 7, 0}}));
  // The empty pair takes index 3, one after the explicit 2 before it, and not 0.
  EXPECT_EQ(ui::translation_placeholders("a{2}b{}"), (std::vector<P>{{1, 4, 2}, {5, 7, 3}}));
  EXPECT_EQ(ui::translation_placeholders("{+1}"), (std::vector<P>{{0, 4, 1}}));
  for (const char* none : {"{-1}", "{x}", "{+}", "{0:>3}", "no braces", "{ 0}", "open {"}) {
    EXPECT_TRUE(ui::translation_placeholders(none).empty()) << none;
  }
  // Scanning resumes after the closing brace of a brace pair that is no placeholder.
  EXPECT_EQ(ui::translation_placeholders("{a{0}{1}"), (std::vector<P>{{5, 8, 1}}));
}

TEST(FormatTranslation, FillsByIndex) {
  const std::vector<std::string> two = {"A", "B"};
  // With two arguments, index 2 has nothing to fill it and its placeholder stays in the text.
  // Doubled braces are no escape: "{{0}" is read as one pair that holds no number, so "{{0}}"
  // comes out unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"{1} {0} {2}", "B A {2}"},
      {"共 {} 个，{} 个", "共 A 个，B 个"},
      {"no placeholders {x}", "no placeholders {x}"},
      {"{}{}{}", "AB{}"},
      {"{{0}}", "{{0}}"},
  };
  for (const auto& [text, filled] : cases) EXPECT_EQ(ui::format_translation(text, two), filled);
}

TEST(UiText, CatalogTranslations) {
  EXPECT_EQ(ui::ui_text("zh-CN", "全部"), "全部");
  EXPECT_EQ(ui::ui_text("fr", "全部"), "Tout");
  EXPECT_EQ(ui::ui_text("fr", ""), "");
  EXPECT_EQ(ui::ui_format("en", "中继服务器地址无效：{0}", std::vector<std::string>{"x:"}),
            "Invalid relay server URL: x:");
  // Chinese needs no catalog because the keys are already the Chinese texts.
  EXPECT_EQ(ui::ui_catalog("zh-CN"), nullptr);
}

TEST(UiCatalogs, BuiltFromJsonTexts) {
  const std::pair<std::string_view, std::string_view> sources[] = {
      {"fr", R"({"全部": "Tous", "接收自 {0}": "Reçu de {0}"})"},
      {"en", R"({"全部": "All"})"},
  };
  auto catalogs = ui::ui_catalogs(sources);
  ASSERT_TRUE(catalogs);
  EXPECT_EQ(catalogs->at("fr").at("全部"), "Tous");
  EXPECT_EQ(catalogs->at("en").size(), 1u);

  const std::pair<std::string_view, std::string_view> broken[] = {{"de", "{\"a\": "}};
  auto failed = ui::ui_catalogs(broken);
  ASSERT_FALSE(failed);
  // Only the start is compared, since the JSON parser's own message follows it.
  EXPECT_TRUE(failed.error().chain().starts_with("de, UI translation catalog must be valid JSON: "))
      << failed.error().chain();
}

}  // namespace
