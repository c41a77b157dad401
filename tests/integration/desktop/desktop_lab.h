// The real desktop application under test: an X server of its own, a private session bus with a
// stand-in notification service, optionally a tray host, and one home per desktop (configuration,
// runtime folder, a recording `xdg-open`). Each desktop runs in a network namespace of its own with
// only loopback, since it looks for devices on every interface.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.h"
#include "support/x_display.h"

namespace desktop_lab {

using namespace std::chrono_literals;

inline constexpr int kScreenWidth = 1280, kScreenHeight = 800;
// The tray host's strip at the bottom right of the screen.
inline constexpr int kTrayWidth = 120, kTrayHeight = 40;

// The lifecycle log's lines once the main window is shown and once the receive service runs.
inline constexpr const char* kShown = "main window shown before event loop; result=ok";
inline constexpr const char* kServiceStarted =
    "child process assigned to kill-on-close job; key=lan-recv; pid=";
// The main window's place and size that the tests write into its settings before it starts, and
// the heights of the Send and Settings entries of its page rail at that size.
inline constexpr int kWidth = 1160, kHeight = 790;
inline constexpr int kSettingsEntryY = 65 + 4 * 40 + 18;
inline constexpr int kSendEntryY = 65 + 18;
// The device-name dialog's message.
inline constexpr const char* kNameMessage = "给此设备设置一个容易识别的名称。";

// The host of a service base URL ("https://host:port/path" gives "host").
inline std::string https_host(std::string_view base) {
  std::string host(base.substr(base.find("://") == std::string::npos ? 0 : base.find("://") + 3));
  return host.substr(0, host.find_first_of(":/"));
}

// Runs a shell command with the lab's display; its standard output, or "ERROR: ..." on failure.
std::string run(const std::string& display, const std::string& command);

class Lab {
 public:
  explicit Lab(bool tray_host);
  ~Lab();
  Lab(const Lab&) = delete;
  Lab& operator=(const Lab&) = delete;

  const std::string& display() const { return display_; }
  const std::string& bus() const { return bus_; }
  std::string path(const std::string& name) const { return directory_ / name; }
  // One line per notification: application, title and body split by TAB.
  std::string notification_record() const { return path("notifications.log"); }

 private:
  test_support::TempDir directory_;
  test_support::DisplaySlot display_slot_;
  std::string display_, bus_;
  std::unique_ptr<test_support::Child> x_server_, bus_daemon_, notifications_, tray_;
};

// What one desktop keeps on disk: its data folder under XDG_CONFIG_HOME, its runtime folder and a
// recording `xdg-open` first on its search path.
class Home {
 public:
  Home();
  std::filesystem::path data_dir() const { return config() / "RarorUvud"; }
  std::filesystem::path config() const { return std::filesystem::path(root_.path()) / "config"; }
  std::filesystem::path runtime() const { return std::filesystem::path(root_.path()) / "run"; }
  std::filesystem::path home() const { return std::filesystem::path(root_.path()) / "home"; }
  std::filesystem::path bin() const { return std::filesystem::path(root_.path()) / "bin"; }
  std::filesystem::path opener_record() const {
    return std::filesystem::path(root_.path()) / "xdg-open.log";
  }
  // The lines the recording opener wrote, one per run.
  std::vector<std::string> opener_lines() const;
  std::filesystem::path settings_file() const { return data_dir() / "kavri-zori-ui.properties"; }
  std::filesystem::path lifecycle_log() const {
    return data_dir() / "logs" / "kavri-zori-ui-lifecycle.log";
  }
  // Writes the settings file before the first start, as "key=value" lines.
  void write_settings(const std::map<std::string, std::string>& settings) const;
  std::map<std::string, std::string> read_settings() const;
  // The lifecycle log's messages, without their time stamps.
  std::vector<std::string> lifecycle() const;

  std::string runtime_override;  // a different XDG_RUNTIME_DIR when not empty

 private:
  test_support::TempDir root_;
};

// How a desktop starts, where a test needs more than the built executable as it is.
struct Launch {
  std::string program;  // another copy of the executable; empty: the built one
  // Shell commands joined by "&&" run just before the program in its own mount namespace, as
  // in binding files over system ones (host_redirect::HostRedirect::bind_commands).
  std::string prelude;
};

class Desktop {
 public:
  // With `net_namespace`, the desktop runs in that named namespace, which the test made and may
  // share with the services and peers it starts; without, in an anonymous one of its own.
  Desktop(const Lab& lab, const Home& home, std::vector<std::string> extra_env = {},
          const std::string& net_namespace = {}, const Launch& launch = {});
  ~Desktop();

  test_support::Child& process() { return *process_; }
  // Waits until the lifecycle log holds a message that starts with `prefix`.
  bool wait_for_lifecycle(const std::string& prefix, std::chrono::milliseconds limit = 30s);
  // Ends with the exit status, or none when it still runs after `limit`.
  std::optional<int> wait_exit(std::chrono::milliseconds limit);

 private:
  const Home& home_;
  std::unique_ptr<test_support::Child> process_;
};

// Lifecycle messages that start with `prefix`.
std::vector<std::string> starting_with(const std::vector<std::string>& lines,
                                       const std::string& prefix);

struct WindowInfo {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};

// The top-level window with exactly this title.
std::optional<uint32_t> find_window(const std::string& display, const std::string& title);
std::optional<WindowInfo> window_info(const std::string& display, uint32_t window);
// Waits until the top-level window with this title is shown (or, with `shown` false, until no
// such window is shown): dialogs of the widget toolkit carry their title only there.
bool wait_window(const std::string& display, const std::string& title, bool shown = true,
                 std::chrono::milliseconds limit = 10s);
// What the window manager's close button asks: WM_DELETE_WINDOW.
bool request_close(const std::string& display, uint32_t window);
// Where the docked tray icon is, once the tray host shows it.
std::optional<std::pair<int, int>> tray_icon_centre(const std::string& display);
// Whether a tray host owns the system tray selection.
bool tray_host_present(const std::string& display);
// Opens the tray icon's menu with the right button and picks its last entry, "退出". False when
// no icon shows or a pointer or key command fails.
bool choose_quit_in_tray_menu(const Lab& lab);

// Runs a shell command against the lab's display from inside the named network namespace, or from
// an anonymous one without a name. There the display is reached through its socket file, never
// through the machine-wide abstract socket name, which a display of the same number elsewhere on
// the machine may hold.
std::string run_apart(const std::string& display, const std::string& command,
                      const std::string& net_namespace = {});

// The test program's own application object, made on first use on the offscreen platform: QtDBus
// and font measurement want one, and one kind must serve both in a program that runs every test.
void ensure_test_application();

// Polls `done` every 50 ms for at most `limit`.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s);

}  // namespace desktop_lab
