#include "ui/app/display_check.h"

#include <cstdlib>
#include <string_view>

#include "util/encoding.h"

namespace ui {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

// The X11 and Wayland plugins connect to a display server; the others (offscreen, minimal,
// linuxfb, eglfs, vnc, ...) do not.
bool needs_display_server(std::string_view plugin) {
  return plugin == "xcb" || plugin.starts_with("wayland");
}

}  // namespace

DisplayEnvironment display_environment() {
  return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("QT_QPA_PLATFORM")};
}

std::optional<std::string> missing_display(const DisplayEnvironment& env) {
  if (is_named(env.display) || is_named(env.wayland_display)) return std::nullopt;
  // The toolkit tries the plugins of a ";"-separated list in turn, each written as a name with
  // optional ":"-separated arguments; unset, it picks X11 or Wayland.
  std::string_view rest = is_named(env.qpa_platform) ? std::string_view(*env.qpa_platform) : "xcb";
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    std::string_view plugin = util::trim(entry.substr(0, entry.find(':')));
    if (!plugin.empty() && !needs_display_server(plugin)) return std::nullopt;
  }
  return "no display for the desktop application: neither DISPLAY nor WAYLAND_DISPLAY is set";
}

}  // namespace ui
