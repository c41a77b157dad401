#include "desktop_lab.h"

#include <QGuiApplication>

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/files_and_tickets.h"
#include "ui/settings/settings_file.h"

namespace desktop_lab {
namespace fs = std::filesystem;

namespace {

// Reads one line from a child's standard output, waiting up to `limit`.
std::string first_line(test_support::Child& child, std::chrono::milliseconds limit = 20s) {
  // Only a line that has its newline counts, so a half-written one is never returned. Output is
  // looked at before the exit, so a child that prints its line and ends at once is still heard.
  // Empty means a timeout, an early end or an empty line.
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    child.pump(50ms);
    auto end = child.out().find('\n');
    if (end != std::string::npos) return child.out().substr(0, end);
    if (child.exited()) break;
  }
  return {};
}

std::unique_ptr<test_support::Child> start(std::string program, std::vector<std::string> args,
                                           std::map<std::string, std::optional<std::string>> env) {
  test_support::ProcessSpec spec;
  spec.program = std::move(program);
  spec.args = std::move(args);
  for (auto& [key, value] : env) spec.env[key] = value;
  return std::make_unique<test_support::Child>(spec);
}

// Owns one connection for the length of a call. After a failed connect the pointer is null, which
// callers check before they use it.
struct XConnection {
  explicit XConnection(const std::string& display) {
    connection = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns an object even when it fails, and that object still has to be given back
    // with xcb_disconnect.
    if (xcb_connection_has_error(connection)) {
      xcb_disconnect(connection);
      connection = nullptr;
    }
  }
  ~XConnection() {
    if (connection) xcb_disconnect(connection);
  }
  // The 0 lets the server create the atom if nobody has used the name yet. XCB_ATOM_NONE comes
  // back only when the request fails.
  xcb_atom_t atom(const char* name) {
    auto reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
  }
  xcb_connection_t* connection = nullptr;
};

}  // namespace

// Returns the standard output, or a text starting with "ERROR: " when the exit status is not 0.
// For commands that print nothing, such as the xdotool calls, an empty result therefore means
// success.
std::string run(const std::string& display, const std::string& command) {
  test_support::ProcessSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", command};
  spec.env["DISPLAY"] = display;
  spec.timeout = 20s;
  auto result = test_support::run_process(spec);
  return result.exit_status == 0 ? result.out : "ERROR: " + result.out + result.err;
}

std::string run_apart(const std::string& display, const std::string& command,
                      const std::string& net_namespace) {
  // The command passes through two shells, the one in run() and the one inside the namespace, so
  // it is wrapped in single quotes for the first. A quote inside closes the string, adds an
  // escaped quote and opens it again: echo 'a' becomes 'echo '\''a'\'''.
  std::string quoted = "'";
  for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  return run(display, (net_namespace.empty() ? std::string("/usr/bin/unshare --net")
                                             : "/usr/sbin/ip netns exec " + net_namespace) +
                          " /bin/sh -c " + quoted);
}

// Checks at least once, even with a limit of zero, and once more after the last rest, so a change
// that arrives during that rest still counts. The call can thus outlast its limit by one rest and
// one check. A check of 2 ms is followed by a rest of 50 ms, one of 200 ms by 200 ms.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto began = std::chrono::steady_clock::now();
    if (done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // A check that reads the screen through the accessibility bus keeps the desktop as busy as
    // the test: resting as long as the check took keeps a wait from taking more than half of the
    // desktop's time, which on a busy machine delayed the very change the test waits for.
    std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(50ms, now - began));
  }
}

Lab::Lab(bool tray_host) {
  // The server names its display on the given descriptor once it takes connections. It never
  // resets: without a tray host, the server would otherwise restart whenever its last client
  // leaves, and a desktop started just then could not connect.
  x_server_ = start("/usr/bin/Xvfb",
                    {display_slot_.name(), "-displayfd", "1", "-screen", "0",
                     std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
                     "-nolisten", "tcp", "-noreset"},
                    {});
  // Descriptor 1 is the server's standard output, so the display number arrives as its first line:
  // "7" gives the display ":7".
  std::string number = first_line(*x_server_);
  if (number.empty()) throw std::runtime_error("the X server named no display");
  display_ = ":" + number;
  // A socket path, not an abstract name: the desktop runs in another network namespace.
  bus_ = "unix:path=" + path("bus");
  // The accessibility bus that the session bus starts on demand puts its socket in the runtime
  // folder: the lab's own, not one that other labs share.
  bus_daemon_ =
      start("/usr/bin/dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + bus_},
            {{"XDG_RUNTIME_DIR", directory_.path()}, {"DISPLAY", std::nullopt}});
  // The daemon is not asked to print its address, so the socket file appearing is the sign that it
  // is up.
  if (!wait_until([&] { return fs::exists(path("bus")); }, 20s))
    throw std::runtime_error("the session bus did not start");
  // Runs on the offscreen platform, so it needs the bus but not the display.
  notifications_ = start(KAVRI_DBUS_STUB, {notification_record(), "--notifications"},
                         {{"DBUS_SESSION_BUS_ADDRESS", bus_}, {"QT_QPA_PLATFORM", "offscreen"}});
  if (first_line(*notifications_) != "ready")
    throw std::runtime_error("the notification stand-in did not start");
  // The strip's size and corner must agree with tray_icon_centre, which looks for the icon in just
  // that area.
  if (tray_host) {
    tray_ = start("/usr/bin/trayer",
                  {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width",
                   std::to_string(kTrayWidth), "--heighttype", "pixel", "--height",
                   std::to_string(kTrayHeight), "--transparent", "false", "--tint", "0x404040",
                   "--SetDockType", "false"},
                  {{"DISPLAY", display_}});
    // A running process is not enough: the application tries its icon during start-up, so the host
    // must already own the tray selection.
    if (!wait_until([&] { return tray_host_present(display_); }, 20s))
      throw std::runtime_error("the tray host did not come up");
  }
}

Lab::~Lab() = default;

Home::Home() {
  for (const auto& folder : {config(), runtime(), home(), bin()}) fs::create_directories(folder);
  // Runtime folders are expected to be private to their owner.
  fs::permissions(runtime(), fs::perms::owner_all, fs::perm_options::replace);
  fs::path opener = bin() / "xdg-open";
  std::ofstream(opener) << "#!/bin/sh\nline=\"$#\"\nfor argument; do line=\"$line\t$argument\"; "
                           "done\nprintf '%s\\n' \"$line\" >> '"
                        << opener_record().string() << "'\n";
  fs::permissions(opener, fs::perms::owner_all, fs::perm_options::replace);
}

// Replaces the whole file, so keys not given here are gone. The stream is a temporary that is
// closed at the end of its statement, which means the text is on file before the permissions are
// narrowed.
void Home::write_settings(const std::map<std::string, std::string>& settings) const {
  fs::create_directories(data_dir());
  ui::SettingsMap map(settings.begin(), settings.end());
  std::ofstream(settings_file()) << ui::format_settings_text(map);
  fs::permissions(settings_file(), fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace);
}

std::vector<std::string> Home::opener_lines() const {
  return test_support::read_lines(opener_record());
}

// A file that does not exist yet reads as empty text. The map is a copy, so looking up a missing
// key with [] gives an empty string and leaves the file alone.
std::map<std::string, std::string> Home::read_settings() const {
  std::ifstream file(settings_file());
  std::stringstream text;
  text << file.rdbuf();
  auto map = ui::parse_settings_text(text.str());
  return {map.begin(), map.end()};
}

// Drops the stamp so that tests can compare messages by their beginning; a line without the stamp
// is kept whole. The application may be writing at the same moment, so the last line can still be
// incomplete.
std::vector<std::string> Home::lifecycle() const {
  std::ifstream file(lifecycle_log());
  std::vector<std::string> lines;
  // "<date> <time> [ui-lifecycle] pid=<pid> message"
  static const std::regex stamp(R"(^\S+ \S+ \[ui-lifecycle\] pid=\d+ )");
  for (std::string line; std::getline(file, line);)
    lines.push_back(std::regex_replace(line, stamp, "", std::regex_constants::format_first_only));
  return lines;
}

// Keeps order and duplicates, so the size of the result tells how often something was logged.
std::vector<std::string> starting_with(const std::vector<std::string>& lines,
                                       const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& line : lines)
    if (line.starts_with(prefix)) found.push_back(line);
  return found;
}

// Both branches set up the network in a shell and then replace that shell with the application.
// The steps are joined with &&, so a failed one ends the start instead of running the application
// without its network. The program path is passed as $0 and needs no quoting, and since every
// stage uses exec, the child's process id is the application's own.
Desktop::Desktop(const Lab& lab, const Home& home, std::vector<std::string> extra_env,
                 const std::string& net_namespace, const Launch& launch)
    : home_(home) {
  test_support::ProcessSpec spec;
  const std::string program = launch.program.empty() ? KAVRI_BINARY : launch.program;
  const std::string prelude = launch.prelude.empty() ? "" : launch.prelude + " && ";
  // Loopback only, with a multicast route so that LAN discovery finds an interface to use.
  if (net_namespace.empty()) {
    spec.program = "/usr/bin/unshare";
    spec.args = {"--net", "/bin/sh", "-c",
                 prelude + "ip link set lo up && ip route add 224.0.0.0/4 dev lo && exec \"$0\"",
                 program};
    // Goes in right after "--net", before the shell. The prelude's mounts then stay in a mount
    // namespace of this process and do not reach the rest of the system.
    if (!prelude.empty()) spec.args.insert(spec.args.begin() + 1, "--mount");
  } else {
    // `ip netns exec` gives the program a mount namespace of its own too.
    spec.program = "/usr/sbin/ip";
    // "route replace" where the other branch has "route add": a named namespace outlives the
    // process, so the route may be there already, and adding it again would fail.
    spec.args = {
        "netns",
        "exec",
        net_namespace,
        "/bin/sh",
        "-c",
        prelude + "ip link set lo up && ip route replace 224.0.0.0/4 dev lo && exec \"$0\"",
        program};
  }
  std::string runtime =
      home.runtime_override.empty() ? home.runtime().string() : home.runtime_override;
  spec.env = {{"KAVRI_PORT_MAPPING", "off"},
              {"DISPLAY", lab.display()},
              {"WAYLAND_DISPLAY", std::nullopt},
              {"QT_QPA_PLATFORM", std::nullopt},
              {"QT_QUICK_BACKEND", "software"},
              {"DBUS_SESSION_BUS_ADDRESS", lab.bus()},
              {"XDG_CONFIG_HOME", home.config().string()},
              {"XDG_RUNTIME_DIR", runtime},
              {"APPDATA", std::nullopt},
              {"HOME", home.home().string()},
              {"PATH", home.bin().string() + ":/usr/sbin:/usr/bin:/sbin:/bin"}};
  // Applied last, so an entry wins over the defaults above. It is split at the first '=', so a
  // value may contain more of them, and "QT_QUICK_BACKEND=" puts an empty value in place of
  // "software".
  for (const auto& entry : extra_env) {
    auto equals = entry.find('=');
    spec.env[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  spec.timeout = 60s;
  // As from a desktop launcher: the home folder is where the file dialogs open.
  spec.cwd = home.home().string();
  process_ = std::make_unique<test_support::Child>(spec);
}

Desktop::~Desktop() {
  process_.reset();
}

// Searches the log from its beginning each time, so a message written before the call counts too,
// and a second occurrence cannot be told from the first.
bool Desktop::wait_for_lifecycle(const std::string& prefix, std::chrono::milliseconds limit) {
  return wait_until(
      [&] {
        // Takes in the child's output on every check; a pipe left to fill up would block the
        // application.
        process_->pump(1ms);
        return !starting_with(home_.lifecycle(), prefix).empty();
      },
      limit);
}

// No value means it was still running at the limit, which keeps a hang apart from any exit status.
// The pump serves as the pause between checks.
std::optional<int> Desktop::wait_exit(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!process_->exited()) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    process_->pump(20ms);
  }
  return process_->wait(1s).exit_status;
}

// Looks only at the root's direct children. That is enough here because the lab starts no window
// manager that would put windows into frames of its own.
std::optional<uint32_t> find_window(const std::string& display, const std::string& title) {
  XConnection x(display);
  if (!x.connection) return std::nullopt;
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.connection)).data->root;
  auto tree = xcb_query_tree_reply(x.connection, xcb_query_tree(x.connection, root), nullptr);
  if (!tree) return std::nullopt;
  // The tray icon's own window may carry the same name before the tray host takes it in: a mapped
  // window wins over an unmapped one.
  std::optional<uint32_t> found;
  bool found_viewable = false;
  xcb_window_t* children = xcb_query_tree_children(tree);
  xcb_atom_t utf8 = x.atom("UTF8_STRING"), net_name = x.atom("_NET_WM_NAME");
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found_viewable; ++i) {
    // The length is counted in units of 32 bits, so up to 4096 bytes of the name are read.
    auto reply = xcb_get_property_reply(
        x.connection, xcb_get_property(x.connection, 0, children[i], net_name, utf8, 0, 1024),
        nullptr);
    if (reply) {
      std::string name(static_cast<const char*>(xcb_get_property_value(reply)),
                       size_t(xcb_get_property_value_length(reply)));
      if (name == title) {
        auto attributes = xcb_get_window_attributes_reply(
            x.connection, xcb_get_window_attributes(x.connection, children[i]), nullptr);
        bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        // The first match is kept until a mapped one turns up, which replaces it and ends the
        // loop. With two unmapped matches and then a mapped one, the third is returned; without
        // the third, the first.
        if (!found || viewable) found = children[i];
        found_viewable = viewable;
      }
      std::free(reply);
    }
  }
  std::free(tree);
  return found;
}

// Has no value when the window is gone, because the server then answers neither request.
std::optional<WindowInfo> window_info(const std::string& display, uint32_t window) {
  XConnection x(display);
  if (!x.connection) return std::nullopt;
  auto geometry =
      xcb_get_geometry_reply(x.connection, xcb_get_geometry(x.connection, window), nullptr);
  auto attributes = xcb_get_window_attributes_reply(
      x.connection, xcb_get_window_attributes(x.connection, window), nullptr);
  std::optional<WindowInfo> info;
  if (geometry && attributes) {
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.connection)).data->root;
    // The geometry is relative to the parent window. Translating the window's own origin to the
    // root gives the place on the screen, which matters for an icon nested in the tray host.
    auto origin = xcb_translate_coordinates_reply(
        x.connection, xcb_translate_coordinates(x.connection, window, root, 0, 0), nullptr);
    info = WindowInfo{origin ? origin->dst_x : geometry->x, origin ? origin->dst_y : geometry->y,
                      geometry->width, geometry->height,
                      attributes->map_state == XCB_MAP_STATE_VIEWABLE};
    std::free(origin);
  }
  std::free(geometry);
  std::free(attributes);
  return info;
}

// Waiting for `shown` = false succeeds both when the window is unmapped and when it no longer
// exists.
bool wait_window(const std::string& display, const std::string& title, bool shown,
                 std::chrono::milliseconds limit) {
  return wait_until(
      [&] {
        auto window = find_window(display, title);
        auto info = window ? window_info(display, *window) : std::nullopt;
        return (info && info->viewable) == shown;
      },
      limit);
}

// Sends the message a window manager sends when the user closes a window, so the application
// decides what to do and may refuse. True means the server took the event, not that the window
// closed.
bool request_close(const std::string& display, uint32_t window) {
  XConnection x(display);
  if (!x.connection) return false;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = x.atom("WM_PROTOCOLS");
  event.data.data32[0] = x.atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the event to the client that created the window.
  xcb_send_event(x.connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  // A round trip: the server has handled the event before this connection goes, which it may
  // otherwise drop unhandled when it sees the connection close first.
  auto reply = xcb_get_input_focus_reply(x.connection, xcb_get_input_focus(x.connection), nullptr);
  bool sent = reply != nullptr;
  std::free(reply);
  return sent;
}

std::optional<std::pair<int, int>> tray_icon_centre(const std::string& display) {
  XConnection x(display);
  if (!x.connection) return std::nullopt;
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.connection)).data->root;
  // The docked icon is the smallest mapped window inside the tray host's strip at the bottom right.
  std::optional<std::pair<int, int>> centre;
  int smallest = 0;
  // Walks the whole window tree, since a docked icon is a descendant of the tray host and not a
  // child of the root.
  std::vector<xcb_window_t> pending{root};
  while (!pending.empty()) {
    xcb_window_t window = pending.back();
    pending.pop_back();
    auto tree = xcb_query_tree_reply(x.connection, xcb_query_tree(x.connection, window), nullptr);
    if (!tree) continue;
    xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) pending.push_back(children[i]);
    std::free(tree);
    if (window == root) continue;
    auto info = window_info(display, window);
    // Leaves out hidden windows and those under 16 pixels on a side, which would otherwise win as
    // the smallest.
    if (!info || !info->viewable || info->width < 16 || info->height < 16) continue;
    if (info->x < kScreenWidth - kTrayWidth || info->y < kScreenHeight - kTrayHeight) continue;
    int area = info->width * info->height;
    // The host's own windows pass the area test as well, but they are larger than the icon they
    // contain. Of two equal windows the first one found stays.
    if (centre && area >= smallest) continue;
    smallest = area;
    centre = std::make_pair(info->x + info->width / 2, info->y + info->height / 2);
  }
  return centre;
}

bool tray_host_present(const std::string& display) {
  XConnection x(display);
  if (!x.connection) return false;
  // A tray host announces itself by owning this selection; S0 stands for screen 0.
  auto reply = xcb_get_selection_owner_reply(
      x.connection, xcb_get_selection_owner(x.connection, x.atom("_NET_SYSTEM_TRAY_S0")), nullptr);
  bool owned = reply && reply->owner != XCB_NONE;
  std::free(reply);
  return owned;
}

bool choose_quit_in_tray_menu(const Lab& lab) {
  std::optional<std::pair<int, int>> icon;
  if (!wait_until([&] { return (icon = tray_icon_centre(lab.display())).has_value(); }))
    return false;
  if (!run(lab.display(), "xdotool mousemove " + std::to_string(icon->first) + " " +
                              std::to_string(icon->second) + " click 3")
           .empty())
    return false;
  // The menu needs a moment to open and take the keyboard before the keys are sent.
  std::this_thread::sleep_for(500ms);
  // Up in a freshly opened menu goes to its last entry, so this relies on quitting being the last
  // one. True only says that the keys were sent; callers check the exit themselves.
  return run(lab.display(), "xdotool key Up key Return").empty();
}

void ensure_test_application() {
  // Qt allows one application object per process, so an existing one is kept and further calls do
  // nothing.
  if (QCoreApplication::instance()) return;
  // QGuiApplication keeps references to argc and argv for its whole life, so they are static like
  // the object itself. The offscreen platform lets the test process use Qt without a display.
  static int argc = 3;
  static char name[] = "desktop-tests", platform[] = "-platform", offscreen[] = "offscreen";
  static char* argv[] = {name, platform, offscreen, nullptr};
  static QGuiApplication application(argc, argv);
}

}  // namespace desktop_lab
