#include "ui/shell/localisation.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QLocale>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "ui/shell/lifecycle_log.h"
#include "util/decimal.h"
#include "util/encoding.h"

namespace ui {

namespace {

// The catalogs compiled into the program, (code, JSON text), in the order en, fr, it, ja, es, de,
// ko. None is compiled in yet, so every text shows in its source form.
constexpr std::span<const std::pair<std::string_view, std::string_view>> kCatalogSources{};

const TranslationCatalogs& program_catalogs() {
  static const TranslationCatalogs catalogs = [] {
    auto built = ui_catalogs(kCatalogSources);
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

util::Result<TranslationCatalogs> ui_catalogs(
    std::span<const std::pair<std::string_view, std::string_view>> sources) {
  TranslationCatalogs catalogs;
  for (const auto& [code, text] : sources) {
    nlohmann::json parsed;
    try {
      parsed = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
      return util::fail(std::string(code) +
                        ", UI translation catalog must be valid JSON: " + e.what());
    }
    if (!parsed.is_object()) {
      return util::fail(std::string(code) +
                        ", UI translation catalog must be valid JSON: not a JSON object");
    }
    TranslationCatalog& catalog = catalogs[std::string(code)];
    for (const auto& [source, translation] : parsed.items()) {
      if (translation.is_string()) catalog[source] = translation.get<std::string>();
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
  std::string primary = ascii_lower(tag.substr(0, tag.find_first_of("-_")));
  if (primary == "zh") return "zh-CN";
  for (const char* code : {"en", "fr", "it", "ja", "es", "de", "ko"}) {
    if (primary == code) return primary;
  }
  return std::nullopt;
}

std::string first_supported_language(std::span<const std::string> preferred) {
  for (const auto& tag : preferred) {
    if (auto code = supported_language(tag)) return *code;
  }
  return "en";
}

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

std::string normalized_language_preference(std::string_view setting) {
  if (is_system(setting)) return "system";
  return supported_language(setting).value_or("en");
}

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
      automatic = std::max(automatic, size_t(*index) + 1);
    }
    position = close + 1;
  }
  return placeholders;
}

std::string format_translation(std::string_view text, std::span<const std::string> values) {
  std::string out;
  size_t copied = 0;
  for (const auto& placeholder : translation_placeholders(text)) {
    out.append(text.substr(copied, placeholder.start - copied));
    if (placeholder.index < values.size()) {
      out.append(values[placeholder.index]);
    } else {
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

std::string ui_format(std::string_view language, std::string_view source,
                      std::span<const std::string> values) {
  return format_translation(ui_text(language, source), values);
}

}  // namespace ui
