// The running application's update, from the start-up check to the restarted new version, against
// the fake update server on the built-in update host: a network namespace of the test's own, where
// that name means 127.0.0.1 and a test CA stands in for the system's. The application is a copy of
// the built executable in a folder of its own, which the update replaces by the package's file.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "desktop_lab.h"
#include "fakes/fake_rendezvous.h"
#include "fakes/fake_update.h"
#include "screen_objects.h"
#include "service/settings.h"
#include "support/files_and_tickets.h"
#include "support/host_redirect.h"
#include "support/netns.h"
#include "support/process.h"
#include "ui/values/format.h"
#include "update/update_manifest.h"
#include "util/encoding.h"

namespace {

using namespace desktop_lab;
namespace fs = std::filesystem;

constexpr const char* kNewVersion = "1.0.8";
const std::string kPackagePath = "/downloads/raroruvud/v1.0.8/RarorUvud-linux.tar.gz";
const std::string kArchiveName = "RarorUvud-1.0.8-linux.tar.gz";
constexpr const char* kDownloadFailed = "下载更新失败，请检查网络后重试。";

// The host of a built-in base URL such as "https://rendezvous.example".
std::string sha256_hex(const std::string& bytes) {
  return util::hex(util::sha256(bytes));
}

// The process ids of the lifecycle log's lines with this message, in the order written.
std::vector<pid_t> pids_with(const Home& home, const std::string& message) {
  std::ifstream file(home.lifecycle_log());
  static const std::regex line(R"(^\S+ \S+ \[ui-lifecycle\] pid=(\d+) (.*)$)");
  std::vector<pid_t> pids;
  for (std::string text; std::getline(file, text);) {
    std::smatch m;
    if (std::regex_match(text, m, line) && m[2] == message) pids.push_back(pid_t(std::stol(m[1])));
  }
  return pids;
}

// Regular files in a folder and below it (none when it does not exist).
std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) names.push_back(it->path().lexically_relative(folder).string());
  return names;
}

class UpdateApp : public testing::Test {
 protected:
  void SetUp() override {
    if (auto why = netns::impossible({"xdotool", "import", "tar", "ps", "flock"}); !why.empty())
      GTEST_SKIP() << why;
    if (auto why = accessibility_impossible(); !why.empty()) GTEST_SKIP() << why;
    ns = "kzupd" + netns::unique_tag();
    ASSERT_TRUE(spaces.add(ns)) << spaces.failure();
    // The receive service's rendezvous too, for the tests whose transfers use it.
    host_redirect::in_network_namespace(ns, [&] {
      server = std::make_unique<fakes::FakeUpdateServer>(redirect.certificates(),
                                                         redirect.address(update_host), 443);
      rendezvous =
          std::make_unique<fakes::FakeRendezvous>(redirect.certificates(), "127.0.0.2", 443);
    });
    // The new version is the release archive that scripts/release makes of this build; the
    // installed application is its program with a mark at its end, which the loader ignores, so
    // that the file the update leaves is told from the old one.
    test_support::ProcessSpec release;
    release.program = "/bin/bash";
    release.args = {KAVRI_TEST_SOURCE_DIR "/../scripts/release"};
    release.env["BUILD_DIR"] = KAVRI_TEST_BINARY_DIR;
    release.env["OUT_DIR"] = package_folder.path();
    release.timeout = 120s;
    const auto made = test_support::run_process(release);
    ASSERT_EQ(made.exit_status, 0) << made.out << made.err;
    const fs::path made_archive = package_folder / ("RarorUvud-" KAVRI_VERSION "-linux.tar.gz");
    ASSERT_NE(made.out.find("archive: " + made_archive.string() + "\n"), std::string::npos)
        << made.out;
    archive = test_support::read_file(made_archive);
    ASSERT_LE(archive.size(), update::kMaxUpdateSize);
    // The manifest takes what the script printed for it.
    EXPECT_NE(made.out.find("size: " + std::to_string(archive.size()) + "\n"), std::string::npos)
        << made.out;
    EXPECT_NE(made.out.find("sha256: " + sha256_hex(archive) + "\n"), std::string::npos)
        << made.out;
    // Exactly the members the installer unpacks.
    EXPECT_EQ(netns::sh("tar -tzf " + made_archive.string()), "RarorUvud\nRarorUvud.png\n");
    new_program = netns::sh("tar -xOzf " + made_archive.string() + " RarorUvud");
    ASSERT_GT(new_program.size(), 1000000u);
    installed = fs::path(install_folder.path()) / "kavri-zori";
    old_program = new_program + "\nkavri-zori test build, the version before the update\n";
    test_support::write_file(installed, old_program);
    fs::permissions(installed, fs::perms::owner_all, fs::perm_options::replace);
    nlohmann::json manifest = {{"version", kNewVersion},
                               {"downloads",
                                {{"linux",
                                  {{"url", "https://" + update_host + kPackagePath},
                                   {"size", archive.size()},
                                   {"sha256", sha256_hex(archive)}}}}}};
    server->set(std::string(update::kManifestPath),
                {200, {{"Content-Type", "application/json"}}, manifest.dump()});
    // The installer's new process outlives the old one's installer script: it comes to this
    // process to be reaped.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
  }

  void TearDown() override {
    desktop.reset();
    for (pid_t pid : pids_with(home, kShown)) {
      if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
  }

  // `prelude` runs before the program in its mount namespace, after the host redirection.
  void start(const std::string& theme, std::map<std::string, std::string> more = {},
             const std::string& prelude = {}) {
    std::map<std::string, std::string> settings = {{"closeAction", "exit"},
                                                   {"theme", theme},
                                                   {"language", "zh-CN"},
                                                   {"connectionMode", "direct"},
                                                   {"recvOut", inbox.path()},
                                                   {"windowX", "0"},
                                                   {"windowY", "0"},
                                                   {"windowWidth", std::to_string(kWidth)},
                                                   {"windowHeight", std::to_string(kHeight)}};
    for (auto& [key, value] : more) settings[key] = value;
    home.write_settings(settings);
    desktop = std::make_unique<Desktop>(
        lab, home, std::vector<std::string>{kAccessibilityOn}, ns,
        Launch{installed.string(),
               redirect.bind_commands() + (prelude.empty() ? "" : " && " + prelude)});
    ASSERT_TRUE(desktop->wait_for_lifecycle(kShown)) << desktop->process().err();
    pid = desktop->process().pid();
  }

  std::string here(const std::string& command) { return run_apart(lab.display(), command, ns); }

  void click(int x, int y) {
    EXPECT_EQ(here("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"),
              "");
  }

  // A picture of the screen, kept under the build folder with the given name.
  void picture(const std::string& name) {
    EXPECT_EQ(here("import -window root " KAVRI_TEST_BINARY_DIR "/" + name + ".png"), "");
  }

  // Waits until the application shows what `found` looks for, and returns it.
  std::optional<ScreenObject> wait_for(
      const std::function<std::optional<ScreenObject>(const ScreenObjects&)>& found,
      std::chrono::milliseconds limit = 20s) {
    std::optional<ScreenObject> node;
    wait_until(
        [&] {
          tree = screen_objects(lab, pid);
          return (node = found(tree)).has_value();
        },
        limit);
    return node;
  }
  std::optional<ScreenObject> wait_for_name(const std::string& name, const std::string& role = {}) {
    return wait_for([&](const ScreenObjects& t) -> std::optional<ScreenObject> {
      auto all = showing(t, name, role);
      if (all.empty()) return std::nullopt;
      return all.front();
    });
  }
  // A button of the update dialog, the card that shows the package heading.
  std::optional<ScreenObject> dialog_button(const std::string& label) {
    return wait_for(
        [&](const ScreenObjects& t) { return after(t, words.heading, label, "push button"); });
  }
  // The dialog's button once the dialog also reads `text` (and not `absent`, unless empty): the
  // screen reader learns of the texts of one state change one after another, so a button of the
  // new state can be seen beside a heading of the old one.
  std::optional<ScreenObject> dialog_button_with(const std::string& label, const std::string& text,
                                                 const std::string& absent = {}) {
    return wait_for([&](const ScreenObjects& t) -> std::optional<ScreenObject> {
      if (showing(t, text).empty() || (!absent.empty() && !showing(t, absent).empty()))
        return std::nullopt;
      return after(t, words.heading, label, "push button");
    });
  }

  // The Settings page, its update button showing "立即更新" once the start-up check found 1.0.8,
  // and the dialog it opens, with its primary button and the page's status line as given.
  void open_update_dialog(const std::string& primary = "立即更新",
                          const std::string& status = "发现新版本 1.0.8") {
    auto entry = wait_for_name(words.settings);
    ASSERT_TRUE(entry) << showing_names(tree);
    std::optional<ScreenObject> button;
    for (int attempt = 0; attempt < 10 && !button; ++attempt) {
      click(entry->centre_x(), entry->centre_y());
      // The About card with the button is the page's last: the wheel takes the page there.
      EXPECT_EQ(here("xdotool mousemove 600 400 click --repeat 20 5"), "");
      button = wait_for(
          [&](const ScreenObjects& t) -> std::optional<ScreenObject> {
            for (const auto& node : showing(t, words.update, "push button"))
              if (node.y + node.height <= kHeight) return node;
            return std::nullopt;
          },
          2s);
    }
    if (!button) picture("update_app_settings_failure");
    ASSERT_TRUE(button) << showing_names(tree);
    EXPECT_FALSE(showing(tree, status).empty()) << showing_names(tree);
    click(button->centre_x(), button->centre_y());
    ASSERT_TRUE(dialog_button(primary)) << showing_names(tree);
  }

  // The dialog's texts: both versions, the package's size and digest.
  void expect_package_shown() {
    EXPECT_TRUE(after(tree, "当前版本", "1.0.7")) << showing_names(tree);
    EXPECT_TRUE(after(tree, "1.0.7", "→")) << showing_names(tree);
    EXPECT_TRUE(after(tree, "最新版本", kNewVersion)) << showing_names(tree);
    EXPECT_TRUE(after(tree, "更新文件信息", "下载包大小：" + ui::format_bytes(archive.size())))
        << showing_names(tree);
    EXPECT_TRUE(after(tree, "SHA-256 校验值", sha256_hex(archive))) << showing_names(tree);
  }

  std::string lifecycle_text() {
    std::string text;
    for (const auto& line : home.lifecycle()) text += line + "\n";
    return text;
  }

  // Nothing verified or partial in the updates folder, and the installed program untouched.
  void expect_nothing_kept() {
    EXPECT_EQ(files_in(home.data_dir() / "updates"), std::vector<std::string>{});
    EXPECT_TRUE(test_support::read_file(installed) == old_program);
  }

  // The names the helpers find the Settings entry, its update button and the dialog's package
  // heading by, in the window's language.
  struct Words {
    std::string settings = "设置", update = "立即更新", heading = "更新文件信息";
  } words;
  Lab lab{false};
  netns::Namespaces spaces;
  std::string ns;
  const std::string update_host = update::UpdateServer::official().host;
  host_redirect::HostRedirect redirect{{{update_host, "127.0.0.1"},
                                        {https_host(service::builtin_primary_base()), "127.0.0.2"},
                                        {https_host(service::builtin_backup_base()), "127.0.0.2"}}};
  std::unique_ptr<fakes::FakeUpdateServer> server;
  std::unique_ptr<fakes::FakeRendezvous> rendezvous;
  test_support::TempDir install_folder, package_folder, inbox;
  fs::path installed;
  std::string old_program, new_program, archive;
  Home home;
  std::unique_ptr<Desktop> desktop;
  pid_t pid = -1;
  ScreenObjects tree;
};

// A package that fails its checks is thrown away and offered again; the one that passes them
// replaces the program, which exits, and the new program starts in its place.
TEST_F(UpdateApp, TheStartupCheckLeadsThroughTheDialogToTheRestartedNewVersion) {
  std::string wrong_digest = archive;
  wrong_digest[wrong_digest.size() / 2] ^= 0x55;
  server->set(kPackagePath, {200, {}, wrong_digest});
  start("light");
  open_update_dialog();
  expect_package_shown();
  EXPECT_TRUE(after(tree, "发现新版本", "RarorUvud 有可用更新")) << showing_names(tree);
  picture("update_dialog_available_light");

  // The body's digest differs from the manifest's, then its size: each fails the same way.
  auto button = dialog_button("立即更新");
  ASSERT_TRUE(button);
  click(button->centre_x(), button->centre_y());
  ASSERT_TRUE(dialog_button_with("重新下载", kDownloadFailed)) << showing_names(tree);
  EXPECT_TRUE(after(tree, "更新文件信息", kDownloadFailed)) << showing_names(tree);
  picture("update_dialog_failed_light");
  expect_nothing_kept();

  server->set(kPackagePath, {200, {}, archive.substr(0, archive.size() - 1)});
  const size_t requests = server->requests().size();
  button = dialog_button("重新下载");
  ASSERT_TRUE(button);
  click(button->centre_x(), button->centre_y());
  ASSERT_TRUE(wait_until([&] { return server->requests().size() > requests; }));
  ASSERT_TRUE(dialog_button_with("重新下载", kDownloadFailed)) << showing_names(tree);
  EXPECT_TRUE(after(tree, "更新文件信息", kDownloadFailed)) << showing_names(tree);
  expect_nothing_kept();

  // The right package, held back before its end while the dialog is looked at.
  server->set(kPackagePath, {200, {}, archive, false, 1s});
  server->hold_bodies();
  button = dialog_button("重新下载");
  ASSERT_TRUE(button);
  click(button->centre_x(), button->centre_y());
  ASSERT_TRUE(dialog_button("正在下载…")) << showing_names(tree);
  picture("update_dialog_downloading_light");
  server->release_bodies();
  ASSERT_TRUE(dialog_button_with("立即重启安装", "更新已准备就绪", kDownloadFailed))
      << showing_names(tree);
  EXPECT_FALSE(showing(tree, "更新已准备就绪").empty()) << showing_names(tree);
  EXPECT_TRUE(showing(tree, kDownloadFailed).empty()) << showing_names(tree);
  picture("update_dialog_ready_light");
  EXPECT_EQ(files_in(home.data_dir() / "updates"), std::vector<std::string>{kArchiveName});
  EXPECT_TRUE(test_support::read_file(home.data_dir() / "updates" / kArchiveName) == archive);
  EXPECT_TRUE(test_support::read_file(installed) == old_program);
  for (const auto& request : server->requests())
    EXPECT_EQ(request.user_agent, std::string(update::kUpdateUserAgent)) << request.path;

  // Install: the application ends, the installer swaps the files and starts the new one.
  button = dialog_button("立即重启安装");
  ASSERT_TRUE(button);
  click(button->centre_x(), button->centre_y());
  EXPECT_EQ(desktop->wait_exit(20s), 0) << desktop->process().err();
  const fs::path install_log = home.data_dir() / "logs" / "update-install.log";
  std::vector<std::string> log;
  ASSERT_TRUE(wait_until(
      [&] {
        log = test_support::read_lines(install_log);
        return !log.empty() &&
               log.back().find("update installed and restarted successfully") != std::string::npos;
      },
      30s))
      << test_support::read_file(install_log)
      << "updates folder: " << ::testing::PrintToString(files_in(home.data_dir() / "updates"))
      << "\ndesktop pid " << pid << ", processes:\n"
      << netns::sh(
             "ps -eo pid,ppid,stat,etimes,args | grep -E 'install-update|kavri-zori' | "
             "grep -v grep")
      << "lifecycle:\n"
      << lifecycle_text();
  EXPECT_TRUE(test_support::read_file(installed) == new_program);
  EXPECT_EQ(fs::status(installed).permissions() & fs::perms::all, fs::perms(0755));
  // No backup, stage or script is left.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(install_folder.path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"kavri-zori"});
  // The installer removes its work folder and itself just after that line.
  std::vector<std::string> updates;
  EXPECT_TRUE(wait_until(
      [&] {
        updates = files_in(home.data_dir() / "updates");
        return updates == std::vector<std::string>{kArchiveName};
      },
      10s))
      << testing::PrintToString(updates);

  // The new program runs from the installed path and shows its window.
  std::vector<pid_t> started;
  ASSERT_TRUE(wait_until([&] { return (started = pids_with(home, kShown)).size() == 2; }, 30s));
  EXPECT_EQ(started[0], pid);
  const pid_t restarted = started[1];
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(restarted) + "/exe"), installed);
  std::optional<uint32_t> window;
  ASSERT_TRUE(
      wait_until([&] { return (window = find_window(lab.display(), "RarorUvud")).has_value(); }));
  ASSERT_TRUE(request_close(lab.display(), *window));
  int status = -1;
  ASSERT_TRUE(wait_until([&] { return waitpid(restarted, &status, WNOHANG) == restarted; }, 20s));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// While a transfer runs, the verified package waits: the dialog says why and nothing is touched.
TEST_F(UpdateApp, AnInstallWaitsForTheRunningTransfer) {
  // A pairing-code receive of a room that a host made and never joins stays under way.
  rendezvous->put_room("HOLD42", {std::nullopt,
                                  {fakes::FakeRendezvous::new_token()},
                                  true,
                                  std::chrono::steady_clock::now() + 600s});
  std::string wrong_digest = archive;
  wrong_digest[wrong_digest.size() / 3] ^= 0x0f;
  server->set(kPackagePath, {200, {}, wrong_digest});
  start("dark");
  open_update_dialog();
  expect_package_shown();
  picture("update_dialog_available_dark");
  auto button = dialog_button("立即更新");
  ASSERT_TRUE(button);
  click(button->centre_x(), button->centre_y());
  ASSERT_TRUE(dialog_button_with("重新下载", kDownloadFailed)) << showing_names(tree);
  picture("update_dialog_failed_dark");
  server->set(kPackagePath, {200, {}, archive, false, 1s});
  server->hold_bodies();
  click(button->centre_x(), button->centre_y());
  ASSERT_TRUE(dialog_button("正在下载…")) << showing_names(tree);
  picture("update_dialog_downloading_dark");
  server->release_bodies();
  ASSERT_TRUE(dialog_button_with("立即重启安装", "更新已准备就绪", kDownloadFailed))
      << showing_names(tree);
  picture("update_dialog_ready_dark");
  auto later = dialog_button("稍后");
  ASSERT_TRUE(later);
  click(later->centre_x(), later->centre_y());
  ASSERT_TRUE(wait_until([&] {
    tree = screen_objects(lab, pid);
    return showing(tree, "更新文件信息").empty();
  })) << showing_names(tree);

  // The Receive page's pairing-code dialog starts the receive.
  auto entry = wait_for_name("接收");
  ASSERT_TRUE(entry) << showing_names(tree);
  click(entry->centre_x(), entry->centre_y());
  auto receive = wait_for_name("使用配对码接收", "push button");
  ASSERT_TRUE(receive) << showing_names(tree);
  click(receive->centre_x(), receive->centre_y());
  ASSERT_TRUE(wait_for_name("确定", "push button")) << showing_names(tree);
  EXPECT_EQ(here("xdotool type --delay 20 hold-42 && xdotool key Return"), "");
  ASSERT_TRUE(desktop->wait_for_lifecycle("starting child process; key=recv:", 10s));
  ASSERT_TRUE(wait_until([&] { return rendezvous->room("HOLD42")->ticket.has_value(); }))
      << "the receive never claimed the room";
  // The transfer-tasks window it brings up goes away as the user closes it.
  std::optional<uint32_t> tasks;
  ASSERT_TRUE(wait_until([&] {
    tasks = find_window(lab.display(), "传输任务");
    auto info = tasks ? window_info(lab.display(), *tasks) : std::nullopt;
    return info && info->viewable;
  }));
  ASSERT_TRUE(request_close(lab.display(), *tasks));
  ASSERT_TRUE(wait_until([&] { return !window_info(lab.display(), *tasks)->viewable; }));

  open_update_dialog("立即重启安装", "更新已下载，重新启动应用即可完成安装。");
  button = dialog_button("立即重启安装");
  ASSERT_TRUE(button) << showing_names(tree);
  click(button->centre_x(), button->centre_y());
  ASSERT_TRUE(wait_for([&](const ScreenObjects& t) {
    return after(t, "更新文件信息", "请先完成正在进行的传输，再重启安装更新。");
  })) << showing_names(tree)
      << lifecycle_text();
  picture("update_dialog_task_running_dark");
  EXPECT_TRUE(dialog_button("立即重启安装"));
  // The application runs on, its program and package as they were, and no installer started.
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(desktop->process().exited());
  EXPECT_TRUE(test_support::read_file(installed) == old_program);
  EXPECT_EQ(files_in(home.data_dir() / "updates"), std::vector<std::string>{kArchiveName});
  EXPECT_FALSE(fs::exists(home.data_dir() / "logs" / "update-install.log"));
}

// A copy in a folder its user may not write (the package's /usr/bin; here the install folder
// mounted read-only) is offered no update it cannot install: the dialog says to update with the
// package manager, has only a button that closes it, and nothing is downloaded.
TEST_F(UpdateApp, APackageInstallIsToldToUpdateWithThePackageManager) {
  const std::string folder = install_folder.path();
  const std::string read_only =
      "mount --bind " + folder + " " + folder + " && mount -o remount,bind,ro " + folder;
  struct Case {
    std::string language;
    Words words;
    std::string status, description, note, close, picture;
  };
  const Case cases[] = {
      {"zh-CN",
       {},
       "发现新版本 1.0.8",
       "此 RarorUvud 由软件包安装，无法在应用内更新。请使用系统的软件包管理器（例如 "
       "apt）安装新版本。",
       "用软件包管理器更新后，重新启动 RarorUvud 即可使用新版本。",
       "知道了",
       "update_dialog_package_zh"},
      {"en",
       {"Settings", "Update now", "Update package details"},
       "Update available: 1.0.8",
       "This copy of RarorUvud was installed by a package and cannot update itself. Install the "
       "new version with your system’s package manager (for example apt).",
       "After updating with the package manager, restart RarorUvud to use the new version.",
       "Got it",
       "update_dialog_package_en"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    words = c.words;
    std::filesystem::remove(home.lifecycle_log());
    ASSERT_NO_FATAL_FAILURE(start("light", {{"language", c.language}}, read_only));
    ASSERT_NO_FATAL_FAILURE(open_update_dialog(c.close, c.status));
    EXPECT_FALSE(showing(tree, c.description).empty()) << showing_names(tree);
    EXPECT_FALSE(showing(tree, c.note).empty()) << showing_names(tree);
    EXPECT_FALSE(after(tree, words.heading, words.update, "push button")) << showing_names(tree);
    picture(c.picture);
    auto close = dialog_button(c.close);
    ASSERT_TRUE(close);
    click(close->centre_x(), close->centre_y());
    EXPECT_TRUE(wait_until([&] {
      tree = screen_objects(lab, pid);
      return showing(tree, words.heading).empty();
    })) << showing_names(tree);
    for (const auto& request : server->requests()) EXPECT_NE(request.path, kPackagePath);
    expect_nothing_kept();
    desktop.reset();
  }
}

}  // namespace
