#include "engine/send/unique_name.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/numbered_name.h"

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
  for (uint64_t n = 0;; ++n) {
    std::string candidate = storage::numbered_name(name, n);
    if (claimed.insert(name_collision_key(candidate)).second) return candidate;
  }
}

}  // namespace engine
