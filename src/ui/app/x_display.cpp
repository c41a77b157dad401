#include "ui/app/x_display.h"

#include <string_view>

#include "util/encoding.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace ui {
namespace {

constexpr std::string_view kNoDisplay = "no display for the desktop application: ";

#if defined(__linux__)
// The X client library that the toolkit's X11 plugin uses, loaded only for this question so that
// the program does not depend on it where it never shows a window.
struct XcbLibrary {
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);

  void* handle = nullptr;
  Connect connect = nullptr;
  HasError has_error = nullptr;
  Disconnect disconnect = nullptr;

  XcbLibrary() : handle(dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL)) {
    if (!handle) return;
    connect = reinterpret_cast<Connect>(dlsym(handle, "xcb_connect"));
    has_error = reinterpret_cast<HasError>(dlsym(handle, "xcb_connection_has_error"));
    disconnect = reinterpret_cast<Disconnect>(dlsym(handle, "xcb_disconnect"));
  }
  ~XcbLibrary() {
    if (handle) dlclose(handle);
  }
  XcbLibrary(const XcbLibrary&) = delete;
  XcbLibrary& operator=(const XcbLibrary&) = delete;

  bool usable() const { return connect && has_error && disconnect; }
};

// Values of xcb_connection_has_error that say more than "the connection failed".
constexpr int kXcbParseError = 5;
constexpr int kXcbInvalidScreen = 6;

// Why the X display cannot be opened, or none when a connection succeeds.
std::optional<std::string> x_connection_problem(const std::string& display) {
  const std::string shown = "DISPLAY=" + display;
  XcbLibrary xcb;
  if (!xcb.usable()) return "the X client library libxcb.so.1 is missing for " + shown;
  void* connection = xcb.connect(display.c_str(), nullptr);
  const int error = xcb.has_error(connection);
  xcb.disconnect(connection);
  if (error == 0) return std::nullopt;
  if (error == kXcbParseError) return shown + " names no X display";
  if (error == kXcbInvalidScreen) return shown + " names a screen the X server does not have";
  return "cannot connect to the X server of " + shown;
}
#else
std::optional<std::string> x_connection_problem(const std::string&) {
  return std::nullopt;
}
#endif

}  // namespace

std::optional<std::string> unreachable_x_display(const DisplayEnvironment& env) {
  if (!is_named(env.qpa_platform) || !is_named(env.display)) return std::nullopt;
  // The toolkit tries the plugins of the list in turn and takes the first that starts: X11 is
  // asked once, the others are taken as they are.
  std::optional<std::string> x_problem;
  bool x_asked = false;
  std::string_view rest = *env.qpa_platform;
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    std::string_view plugin = util::trim(entry.substr(0, entry.find(':')));
    if (plugin.empty()) continue;
    if (plugin != "xcb") return std::nullopt;
    if (!x_asked) {
      x_problem = x_connection_problem(*env.display);
      x_asked = true;
    }
    if (!x_problem) return std::nullopt;
  }
  if (!x_problem) return std::nullopt;
  return std::string(kNoDisplay) + *x_problem;
}

}  // namespace ui
