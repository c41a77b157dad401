// Feeds arbitrary text to the reader of the desktop's settings file: whatever another program
// wrote there, reading must not crash, and settings that the file format can carry must be
// written out so that reading the file again gives them back unchanged. (The format trims white
// space around keys and values and splits a line at its first "=" even when it is escaped, so a
// key with "=" or white space at either end of a key or value does not survive by design.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/settings/settings_file.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace {

bool carried(const std::string& key, const std::string& value) {
  return key.find('=') == std::string::npos && util::trim(key) == key &&
         util::trim(value) == value && !key.starts_with('#') && !key.starts_with('!');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The file is read only when it is UTF-8 (anything else is moved aside unread).
  if (!utf8::is_valid(text)) return 0;
  const ui::SettingsMap settings = ui::parse_settings_text(text);
  // A setting the format cannot carry may come back under the key of another one, so the whole
  // map must be carried for it to be read back whole.
  for (const auto& [key, value] : settings) {
    if (!carried(key, value)) return 0;
  }
  if (ui::parse_settings_text(ui::format_settings_text(settings)) != settings) std::abort();
  return 0;
}
