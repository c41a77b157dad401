#include "engine/storage/name_mapping.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <mutex>

#include "util/utf8.h"

namespace engine::storage {

namespace {

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Latin letters for every script ICU knows ("日本語" as "ri ben yu", "café" as "cafe"); what has
// no such form stays, and is replaced below. Made once: it takes a tenth of a second.
std::string in_latin_letters(std::string_view name) {
  static std::mutex mutex;
  static std::unique_ptr<icu::Transliterator> latin;
  static bool tried = false;
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()));
  {
    std::lock_guard lock(mutex);
    if (!tried) {
      tried = true;
      UErrorCode status = U_ZERO_ERROR;
      latin.reset(
          icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
      if (U_FAILURE(status)) latin.reset();
    }
    if (latin) latin->transliterate(text);
  }
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Every character beyond ASCII as "_".
std::string ascii_only(std::string_view text) {
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    auto [c, len] = utf8::decode_at(text, pos);
    out += c < 0x80 ? static_cast<char>(c) : '_';
    pos += len;
  }
  return out;
}

// Each refused letter in Latin letters, or "_" where it has none.
std::string without_letters(std::string_view name, const FileSystemTraits& traits) {
  std::string out;
  for (size_t pos = 0; pos < name.size();) {
    auto [c, len] = utf8::decode_at(name, pos);
    if (traits.refused_letters.find(c) == std::u32string::npos) {
      out.append(name.substr(pos, len));
    } else {
      std::string latin = ascii_only(in_latin_letters(name.substr(pos, len)));
      out += latin.empty() ? "_" : latin;
    }
    pos += len;
  }
  return out;
}

bool is_reserved_device_name(std::string_view stem) {
  static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
  std::string lower(stem);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (auto plain : kPlain) {
    if (lower == plain) return true;
  }
  return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) &&
         lower[3] >= '1' && lower[3] <= '9';
}

void apply_fat_rules(std::string& name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  }
  for (auto end = name.size(); end > 0 && (name[end - 1] == '.' || name[end - 1] == ' '); --end) {
    name[end - 1] = '_';
  }
  const size_t dot = name.find('.');
  const std::string_view stem = std::string_view(name).substr(0, dot);
  if (is_reserved_device_name(stem)) name.insert(stem.size(), "_");
}

}  // namespace

std::string mend_refused_name(std::string_view name, const FileSystemTraits& traits) {
  if (!traits.refuses_some_names()) return std::string(name);
  std::string out(name);
  if (traits.ascii_names_only && !is_ascii(out)) out = ascii_only(in_latin_letters(out));
  if (!traits.refused_letters.empty() && !is_ascii(out)) out = without_letters(out, traits);
  if (!traits.refused_name_characters.empty()) {
    for (char& c : out) {
      if (traits.refused_name_characters.find(c) != std::string::npos) c = '_';
    }
  }
  if (traits.fat_name_rules) apply_fat_rules(out);
  if (out.empty()) out = "_";
  return out;
}

}  // namespace engine::storage
