// The default display name of a peer in the UI language, apart from the datagram codec, which
// needs no translation catalogs.
#include <array>
#include <string>

#include "ui/discovery/discovery_datagrams.h"
#include "ui/localisation/localisation.h"
#include "ui/values/format.h"

namespace ui {

std::string localized_peer_name(std::string_view language, std::string_view device_id,
                                std::string_view name) {
  const std::string fallback = display_peer_name("", device_id);
  if (name != fallback) return std::string(name);
  std::array<std::string, 1> values = {fallback.substr(std::string_view("设备 ").size())};
  return format_translation(ui_text(language, "设备 {0}"), values);
}

}  // namespace ui
