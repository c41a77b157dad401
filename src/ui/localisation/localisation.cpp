/*
 * Translates the interface's Chinese source strings, which are also the catalog keys, into the
 * language a setting names. The setting is first normalised to a language code; then a text is
 * looked up as it is, formatted with values and singular forms, or, when it was already filled in,
 * matched backwards against the source templates to recover its values. Catalogs, templates and
 * the system language are built on first use and kept until the program ends. A text without a
 * translation is shown as its source.
 */
#include "ui/localisation/localisation.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <QLocale>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "ui/catalogs/embedded_catalogs.h"
#include "ui/logs/lifecycle_log.h"
#include "util/decimal.h"
#include "util/encoding.h"

namespace ui {

namespace {

// Built once, on the first call; C++ makes the initialisation of a local static thread-safe. The
// map does not change afterwards, so the pointers that ui_catalog hands out stay valid.
const TranslationCatalogs& program_catalogs() {
  static const TranslationCatalogs catalogs = [] {
    auto built = ui_catalogs(embedded_catalog_sources());
    if (!built) {
      // A catalog that does not parse is a defect of the build.
      ui_lifecycle_log("panic: " + built.error().chain() + "; location=ui catalogs; backtrace=");
      std::fprintf(stderr, "%s\n", built.error().chain().c_str());
      std::abort();
    }
    return std::move(*built);
  }();
  return catalogs;
}

// Changes only A to Z, so the result does not depend on the locale and the bytes of UTF-8
// characters pass through untouched.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

bool is_system(std::string_view setting) {
  return ascii_lower(util::trim(setting)) == "system";
}

}  // namespace

// Stops at the first source that fails, so the caller gets either all catalogs or an error that
// begins with the failing catalog's code. Sources with the same code are merged, the later
// translation winning.
util::Result<TranslationCatalogs> ui_catalogs(
    std::span<const std::pair<std::string_view, std::string_view>> sources) {
  TranslationCatalogs catalogs;
  for (const auto& [code, text] : sources) {
    auto invalid = [&](std::string_view why) {
      return util::fail(std::string(code) +
                        ", UI translation catalog must be valid JSON: " + std::string(why));
    };
    // The parser keeps the last of two equal keys; a catalog must not depend on that order.
    std::string duplicate;
    std::set<std::string, std::less<>> keys;
    auto watch = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
      // Depth 1 means the keys of the outermost object. Only the first duplicate is remembered,
      // for the error message.
      if (depth == 1 && event == nlohmann::json::parse_event_t::key && duplicate.empty() &&
          !keys.insert(parsed.get<std::string>()).second) {
        duplicate = parsed.get<std::string>();
      }
      // True keeps the parsed value; false would drop it from the result.
      return true;
    };
    nlohmann::json parsed;
    try {
      parsed = nlohmann::json::parse(text, watch);
    } catch (const nlohmann::json::exception& e) {
      return invalid(e.what());
    }
    if (!parsed.is_object()) return invalid("not a JSON object");
    if (!duplicate.empty()) return invalid("duplicate key \"" + duplicate + "\"");
    TranslationCatalog& catalog = catalogs[std::string(code)];
    for (const auto& [source, translation] : parsed.items()) {
      if (!translation.is_string())
        return invalid("translation of \"" + source + "\" is not a text");
      catalog[source] = translation.get<std::string>();
    }
  }
  return catalogs;
}

const TranslationCatalog* ui_catalog(std::string_view code) {
  const auto& catalogs = program_catalogs();
  auto found = catalogs.find(code);
  return found == catalogs.end() ? nullptr : &found->second;
}

std::optional<std::string> supported_language(std::string_view tag) {
  // Only the part before the first "-" or "_" counts: "FR-ca" becomes "fr", and "zh-TW" ends up as
  // "zh-CN". Without a separator, substr takes the whole tag.
  std::string primary = ascii_lower(tag.substr(0, tag.find_first_of("-_")));
  if (primary == "zh") return "zh-CN";
  for (const char* code : {"en", "fr", "it", "ja", "es", "de", "ko"}) {
    if (primary == code) return primary;
  }
  return std::nullopt;
}

// The order of preference decides: "pt-BR", "de-AT", "fr" gives "de", as "pt" is not supported. An
// empty list gives "en".
std::string first_supported_language(std::span<const std::string> preferred) {
  for (const auto& tag : preferred) {
    if (auto code = supported_language(tag)) return *code;
  }
  return "en";
}

// Asked once, so a change of the system's languages shows only after a restart.
const std::string& system_language() {
  static const std::string language = [] {
    std::vector<std::string> preferred;
    for (const QString& tag : QLocale::system().uiLanguages()) {
      preferred.push_back(tag.toStdString());
    }
    return first_supported_language(preferred);
  }();
  return language;
}

std::string normalized_language(std::string_view setting) {
  if (is_system(setting)) return system_language();
  return supported_language(setting).value_or("en");
}

// Unlike normalized_language, this keeps "system" as a word, so the choice to follow the system is
// not replaced by the language it stands for now.
std::string normalized_language_preference(std::string_view setting) {
  if (is_system(setting)) return "system";
  return supported_language(setting).value_or("en");
}

// Finds "{}" and "{n}" as byte ranges, the end exclusive, in text order. A "{}" takes the index
// after the highest one so far: "{} {2} {}" gives 0, 2 and 3. Braces around anything else stay
// literal text.
std::vector<TranslationPlaceholder> translation_placeholders(std::string_view text) {
  std::vector<TranslationPlaceholder> placeholders;
  size_t automatic = 0;
  size_t position = 0;
  while (true) {
    size_t open = text.find('{', position);
    if (open == std::string_view::npos) break;
    size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    std::string_view inner = text.substr(open + 1, close - open - 1);
    if (inner.empty()) {
      placeholders.push_back({open, close + 1, automatic++});
    } else if (auto index = util::parse_unsigned_decimal(inner); index && *index < SIZE_MAX) {
      placeholders.push_back({open, close + 1, size_t(*index)});
      // The condition above leaves out SIZE_MAX, so adding one cannot wrap to 0, neither here nor
      // in match_template.
      automatic = std::max(automatic, size_t(*index) + 1);
    }
    position = close + 1;
  }
  return placeholders;
}

// Placeholders are located in the template alone, before any value goes in, so braces inside a
// value are copied as they are.
std::string format_translation(std::string_view text, std::span<const std::string> values) {
  std::string out;
  size_t copied = 0;
  for (const auto& placeholder : translation_placeholders(text)) {
    out.append(text.substr(copied, placeholder.start - copied));
    if (placeholder.index < values.size()) {
      out.append(values[placeholder.index]);
    } else {
      // A placeholder without a value stays visible: "{0} / {1}" with the single value "3" gives
      // "3 / {1}".
      out.append(text.substr(placeholder.start, placeholder.end - placeholder.start));
    }
    copied = placeholder.end;
  }
  out.append(text.substr(copied));
  return out;
}

std::string ui_text(std::string_view language, std::string_view source) {
  std::string code = normalized_language(language);
  if (code == "zh-CN") return std::string(source);
  const TranslationCatalog* catalog = ui_catalog(code);
  if (!catalog) return std::string(source);
  auto found = catalog->find(source);
  return found == catalog->end() ? std::string(source) : found->second;
}

// The value is compared as text, so "1" is singular but "1.0" is not. Codes not named here, such
// as "ja" and "ko", have no singular.
bool is_singular_count(std::string_view code, std::string_view value) {
  if (code == "fr" && value == "0") return true;
  return value == "1" &&
         (code == "en" || code == "fr" || code == "de" || code == "es" || code == "it");
}

// Reads the index list that follows the mark in a catalog key: "0,2" gives 0 and 2. Parts that are
// not numbers are skipped.
std::set<size_t> singular_form_indexes(std::string_view list) {
  std::set<size_t> indexes;
  while (!list.empty()) {
    size_t comma = std::min(list.find(','), list.size());
    if (auto index = util::parse_unsigned_decimal(list.substr(0, comma))) indexes.insert(*index);
    // After the last part there is no comma to skip; the limit keeps remove_prefix within the
    // view, as going past its end is undefined.
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  return indexes;
}

// Picks the form whose indexes are exactly those of the singular values, looking only at indexes
// that some form names. With forms {0}, {1} and {0,1} in English, the values "1" and "5" pick {0},
// and "1" and "1" pick {0,1}. If {0,1} did not exist, the second case would pick none and the
// caller would use the plain translation.
std::optional<size_t> singular_form(std::string_view code, std::span<const std::string> values,
                                    std::span<const std::set<size_t>> forms) {
  std::set<size_t> singular;
  for (const auto& form : forms) {
    for (size_t index : form) {
      if (index < values.size() && is_singular_count(code, values[index])) singular.insert(index);
    }
  }
  if (singular.empty()) return std::nullopt;
  for (size_t i = 0; i < forms.size(); ++i) {
    if (forms[i] == singular) return i;
  }
  return std::nullopt;
}

std::optional<std::string> counted_translation(std::string_view code, std::string_view source,
                                               std::span<const std::string> values) {
  const TranslationCatalog* catalog = ui_catalog(code);
  if (!catalog) return std::nullopt;
  auto found = catalog->find(source);
  if (found == catalog->end()) return std::nullopt;
  const std::string prefix = std::string(source) + std::string(kSingularMark);
  std::vector<std::set<size_t>> forms;
  std::vector<const std::string*> texts;
  // The catalog is sorted, so all keys with this prefix stand together, starting at lower_bound.
  // Both lists grow in step, which lets the index from singular_form select the text.
  for (auto it = catalog->lower_bound(prefix);
       it != catalog->end() && it->first.starts_with(prefix); ++it) {
    forms.push_back(singular_form_indexes(std::string_view(it->first).substr(prefix.size())));
    texts.push_back(&it->second);
  }
  if (auto form = singular_form(code, values, forms)) return *texts[*form];
  return found->second;
}

std::string ui_format(std::string_view language, std::string_view source,
                      std::span<const std::string> values) {
  std::string code = normalized_language(language);
  if (code != "zh-CN") {
    if (auto text = counted_translation(code, source, values))
      return format_translation(*text, values);
  }
  // Reached for Chinese, and for a source the catalog lacks.
  return format_translation(source, values);
}

const std::vector<TranslationTemplate>& ui_templates(std::string_view code) {
  using Templates = std::map<std::string, std::vector<TranslationTemplate>, std::less<>>;
  static const Templates templates = [] {
    Templates built;
    for (const auto& [language, catalog] : program_catalogs()) {
      auto& list = built[language];
      for (const auto& [source, translation] : catalog) {
        // A singular form is found through its source's entry.
        if (source.find(kSingularMark) != std::string::npos) continue;
        auto placeholders = translation_placeholders(source);
        if (!placeholders.empty()) list.push_back({source, translation, std::move(placeholders)});
      }
      // Callers take the first template that matches, so longer sources come first: "a x b" fits
      // both "a {} b" and "a {}", and the more specific one has to win. Equal lengths are ordered
      // by text.
      std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        if (a.source.size() != b.source.size()) return a.source.size() > b.source.size();
        return a.source < b.source;
      });
    }
    return built;
  }();
  // The function returns a reference, so the empty result needs static lifetime too.
  static const std::vector<TranslationTemplate> none;
  auto found = templates.find(code);
  return found == templates.end() ? none : found->second;
}

// Works against format_translation: recovers the values from a text filled in from the source.
// Each value ends where the literal after its placeholder first occurs, so "{} / {}" against "a /
// b / c" gives "a" and "b / c".
std::optional<std::vector<std::string>> match_template(
    std::string_view text, std::string_view source,
    const std::vector<TranslationPlaceholder>& placeholders) {
  if (placeholders.empty()) return std::nullopt;
  std::string_view rest = text;
  std::string_view lead = source.substr(0, placeholders.front().start);
  if (!rest.starts_with(lead)) return std::nullopt;
  rest.remove_prefix(lead.size());
  size_t count = 0;
  for (const auto& placeholder : placeholders) count = std::max(count, placeholder.index + 1);
  // Sized by the highest index, not by the number of placeholders: a source with only "{2}" gives
  // three values, the first two empty.
  std::vector<std::string> values(count);
  for (size_t i = 0; i < placeholders.size(); ++i) {
    size_t literal_end = i + 1 < placeholders.size() ? placeholders[i + 1].start : source.size();
    std::string_view literal =
        source.substr(placeholders[i].end, literal_end - placeholders[i].end);
    // With no literal to search for, the value takes all that is left. This is how a placeholder
    // at the end of the source gets its value; of two adjacent ones, the first takes everything.
    if (literal.empty()) {
      values[placeholders[i].index] = std::string(rest);
      rest = {};
      continue;
    }
    size_t found = rest.find(literal);
    if (found == std::string_view::npos) return std::nullopt;
    values[placeholders[i].index] = std::string(rest.substr(0, found));
    rest.remove_prefix(found + literal.size());
  }
  // Text left over after the last literal means that the template does not describe the whole
  // text.
  if (!rest.empty()) return std::nullopt;
  return values;
}

std::optional<std::vector<std::string>> match_template(std::string_view text,
                                                       std::string_view source) {
  return match_template(text, source, translation_placeholders(source));
}

std::string ui_text_for_display(std::string_view language, std::string_view text) {
  std::string code = normalized_language(language);
  if (code == "zh-CN") return std::string(text);
  if (const TranslationCatalog* catalog = ui_catalog(code)) {
    // An exact entry goes before the templates, which could also match the same text.
    if (auto found = catalog->find(text); found != catalog->end()) return found->second;
  }
  for (const auto& entry : ui_templates(code)) {
    if (auto values = match_template(text, entry.source, entry.placeholders)) {
      // A stored label given as a value ("来自 {0}" with "未知设备") is the window's own text too.
      for (auto& value : *values) value = shown_label(code, value);
      // The values were recovered as text, so a count among them can still choose a singular form.
      return format_translation(
          counted_translation(code, entry.source, *values).value_or(entry.translation), *values);
    }
  }
  return std::string(text);
}

// Translates only the labels listed here and returns anything else unchanged, so a device name
// that happens to equal some other catalog key is not translated.
std::string shown_label(std::string_view language, std::string_view label) {
  constexpr std::string_view kFixed[] = {"接收任务", "局域网设备", "未知设备"};
  constexpr std::string_view kFilled[] = {"配对码 {}", "来自：{}"};
  for (std::string_view fixed : kFixed)
    if (label == fixed) return ui_text(language, label);
  // match_template accepts an empty value, so a bare "来自：" is refused here and returned as it is,
  // while "来自：PC-1" passes "PC-1" on to the translated form.
  for (std::string_view source : kFilled)
    if (auto values = match_template(label, source); values && !values->front().empty())
      return translated(language, source, *values);
  return std::string(label);
}

}  // namespace ui
