#include "engine/storage/collision.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <optional>

#include "util/utf8.h"

namespace engine::storage {

namespace {

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Form D as a UnicodeString; the input itself when ICU refuses it.
icu::UnicodeString nfd(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status) || normalizer == nullptr) return text;
  icu::UnicodeString out = normalizer->normalize(text, status);
  if (U_FAILURE(status)) return text;
  return out;
}

// Plain ASCII has no decomposition, and its full lower-casing is that of A to Z: the key of
// nearly every name, made without a round trip through UTF-16.
std::optional<std::string> ascii_key(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string key_of_valid_utf8(std::string_view text) {
  if (auto ascii = ascii_key(text)) return std::move(*ascii);
  icu::UnicodeString decomposed =
      nfd(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size())));
  // The root locale gives the default full case mapping, final sigma included, without any
  // language-specific rule.
  decomposed.toLower(icu::Locale::getRoot());
  return to_utf8(decomposed);
}

}  // namespace

std::string normalize_for_collision(std::string_view text) {
  if (!utf8::is_valid(text)) return std::string(text);
  return to_utf8(nfd(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()))));
}

std::string destination_component_key(std::string_view name) {
  return key_of_valid_utf8(utf8::to_valid(name));
}

std::string destination_path_key(const std::filesystem::path& path) {
  return key_of_valid_utf8(utf8::to_valid(path.native()));
}

FolderKeys::FolderKeys(const std::filesystem::path& folder) {
  if (folder.empty()) return;
  prefix_ = destination_path_key(folder);
  if (!prefix_.ends_with('/')) prefix_ += '/';
}

std::string FolderKeys::of(std::string_view name) const {
  return prefix_ + destination_component_key(name);
}

}  // namespace engine::storage
