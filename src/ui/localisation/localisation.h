// The glue's own translation layer: texts are written in Simplified Chinese and translated through
// one catalog per other UI language (source text to translation), plus the rules that turn a
// language setting into a UI language code.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/error.h"

namespace ui {

using TranslationCatalog = std::map<std::string, std::string, std::less<>>;
using TranslationCatalogs = std::map<std::string, TranslationCatalog, std::less<>>;

// The catalogs from (language code, JSON object text) pairs.
util::Result<TranslationCatalogs> ui_catalogs(
    std::span<const std::pair<std::string_view, std::string_view>> sources);
// The program's catalog of the language code; nothing for "zh-CN" and unknown codes.
const TranslationCatalog* ui_catalog(std::string_view code);

// "zh-CN" for any "zh" tag, "en", "fr", "it", "ja", "es", "de" or "ko" by the primary subtag (up to
// the first "-" or "_", letter case ignored); nothing otherwise.
std::optional<std::string> supported_language(std::string_view tag);
// The first supported entry of the preferred languages, else "en".
std::string first_supported_language(std::span<const std::string> preferred);
// The system's preferred UI language, looked up once.
const std::string& system_language();
// "system" (blanks and letter case aside) gives the system language; a supported tag its code;
// anything else "en".
std::string normalized_language(std::string_view setting);
// As normalized_language, but "system" stays "system".
std::string normalized_language_preference(std::string_view setting);

struct TranslationPlaceholder {
  size_t start = 0;  // at the "{"
  size_t end = 0;    // just after the "}"
  size_t index = 0;
  bool operator==(const TranslationPlaceholder&) const = default;
};

// "{}" takes the next automatic index, "{N}" (an optional "+") index N; anything else in braces
// is literal text.
std::vector<TranslationPlaceholder> translation_placeholders(std::string_view text);
// Each placeholder replaced by its value; one without a value stays as written.
std::string format_translation(std::string_view text, std::span<const std::string> values);

// The translation of a fixed source text in the language of the setting or code.
std::string ui_text(std::string_view language, std::string_view source);

// A counted text's forms for singular numbers: beside the entry of the source, a catalog may hold
// entries under the source followed by this mark and a list of placeholder indexes ("已删除 {0} 条
// 历史记录 #one:0", "{} 个文件夹，{} 个文件 #one:0,1"). The indexes of all those entries are the
// text's counts; the entry whose list is exactly the counts whose value is singular in the language
// is used, and the source's own entry when no count is singular.
inline constexpr std::string_view kSingularMark = " #one:";
// Whether the number, written in decimal, takes the singular in the language code: 1 in English,
// German, Spanish and Italian, 0 and 1 in French; never in Japanese, Korean and Chinese.
bool is_singular_count(std::string_view code, std::string_view value);
// The indexes of a singular form's list ("0,1").
std::set<size_t> singular_form_indexes(std::string_view list);
// Which of a text's singular forms, each given by its count indexes, the values ask for in the
// language code; nothing when no count is singular or no form fits, and the text itself is used.
std::optional<size_t> singular_form(std::string_view code, std::span<const std::string> values,
                                    std::span<const std::set<size_t>> forms);
// The translation of the source for these values in the language code, from its catalog; nothing
// when the catalog has no entry for it.
std::optional<std::string> counted_translation(std::string_view code, std::string_view source,
                                               std::span<const std::string> values);

// The translated template, filled; with the singular form of a counted text where the values ask.
std::string ui_format(std::string_view language, std::string_view source,
                      std::span<const std::string> values);
// The same with the values written in place.
inline std::string translated(std::string_view language, std::string_view source,
                              std::vector<std::string> values = {}) {
  return ui_format(language, source, values);
}
struct TranslationTemplate {
  std::string source;
  std::string translation;
  // The source's placeholders, found once: every text shown is matched against every template.
  std::vector<TranslationPlaceholder> placeholders;
};
// The catalog entries of the language code whose source holds a placeholder, longest source
// first (equal lengths by bytes); built once.
const std::vector<TranslationTemplate>& ui_templates(std::string_view code);
// The values that fill the source template to give the text, by placeholder index; nothing when
// the text is not that template filled in.
std::optional<std::vector<std::string>> match_template(std::string_view text,
                                                       std::string_view source);
// The same with the source's placeholders found beforehand (`translation_placeholders`), for a
// source matched again and again.
std::optional<std::vector<std::string>> match_template(
    std::string_view text, std::string_view source,
    const std::vector<TranslationPlaceholder>& placeholders);
// The translation of a text that may already hold run-time values: its catalog entry, else the
// first template it fills (values kept as they are), else the text itself.
std::string ui_text_for_display(std::string_view language, std::string_view text);
// A label the glue stores in its source form (a pairing-code target "配对码 {}", the title
// "接收任务", "来自：{}", the peer "局域网设备" or "未知设备") in the language; any other label, a
// device's or a file's own name, as it is.
std::string shown_label(std::string_view language, std::string_view label);

}  // namespace ui
