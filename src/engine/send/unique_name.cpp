#include "engine/send/unique_name.h"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace engine {

std::string name_collision_key(std::string_view name) {
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size())));
  // The root locale gives the language-neutral full mapping (no Turkish dotless i rules).
  text.toLower(icu::Locale::getRoot());
  std::string key;
  text.toUTF8String(key);
  return key;
}

std::string claim_unique_component(std::string_view name, ClaimedNames& claimed) {
  const size_t dot = name.find_last_of('.');
  const bool has_extension = dot != std::string_view::npos && dot != 0;
  for (uint64_t n = 0;; ++n) {
    std::string candidate;
    if (n == 0) {
      candidate = std::string(name);
    } else if (has_extension) {
      candidate = fmt::format("{} ({}){}", name.substr(0, dot), n, name.substr(dot));
    } else {
      candidate = fmt::format("{} ({})", name, n);
    }
    if (claimed.insert(name_collision_key(candidate)).second) return candidate;
  }
}

}  // namespace engine
