// Starting the installer: the installed executable it replaces, the layout and write checks, the
// script file and the arguments the started /bin/sh gets.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/files_and_tickets.h"
#include "support/process.h"
#include "update/installer_launch.h"
#include "update/installer_script.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;
using namespace update;
using test_support::TempDir;

// An installed program: an executable file.
fs::path make_program(const fs::path& path) {
  write_file(path, "#!/bin/sh\n");
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  return path;
}

std::vector<std::string> cmdline_of(pid_t pid) {
  std::string raw = read_file("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> args;
  size_t start = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\0') {
      args.push_back(raw.substr(start, i - start));
      start = i + 1;
    }
  }
  return args;
}

TEST(InstallerLaunch, RefusesWhatIsNotAnIntactInstallation) {
  TempDir dir;
  fs::path root = dir.path();
  fs::path not_executable = root / "bin/RarorUvud";
  write_file(not_executable, "x");
  fs::path folder = root / "folder/RarorUvud";
  fs::create_directories(folder);
  struct Case {
    const char* name;
    fs::path executable;
    std::string error;
  };
  const Case cases[] = {
      {"a file that cannot be run", not_executable,
       "the current application installation has an unexpected layout"},
      {"a folder", folder, "the current application installation has an unexpected layout"},
      {"an executable that does not exist", root / "none/RarorUvud",
       "resolve the running RarorUvud executable: "},
  };
  for (const auto& c : cases) {
    InstallerLaunchContext context;
    context.executable = c.executable;
    context.data_dir = root / "data";
    auto launched = launch_update_installer(root / "update.tar.gz", context);
    ASSERT_FALSE(launched) << c.name;
    EXPECT_EQ(launched.error().kind(), UpdateInstallLaunchError::Kind::Failed) << c.name;
    EXPECT_EQ(launched.error().display().substr(0, c.error.size()), c.error) << c.name;
  }
  EXPECT_FALSE(fs::exists(root / "data")) << "nothing is written before the checks pass";
}

TEST(InstallerLaunch, StartsTheScriptWithItsArguments) {
  TempDir dir;
  fs::path root = dir.path();
  // The target is the executable a link leads to, not the link.
  fs::path installed = make_program(root / "Apps/RarorUvud");
  fs::path exe = root / "bin/kavri-zori";
  fs::create_directories(exe.parent_path());
  fs::create_symlink(installed, exe);
  fs::path archive = root / "data/updates/RarorUvud-1.0.8-linux.tar.gz";
  write_file(archive, "not a tar archive");

  // The script waits for this process to end before it touches anything.
  test_support::ProcessSpec app_spec;
  app_spec.program = "/bin/sleep";
  app_spec.args = {"30"};
  test_support::Child app(app_spec);

  InstallerLaunchContext context;
  context.executable = exe;
  context.data_dir = root / "data";
  context.app_pid = app.pid();
  auto launched = launch_update_installer(archive, context);
  ASSERT_TRUE(launched) << launched.error().display();

  fs::path updates = root / "data/updates";
  fs::path script = updates / ("install-update-" + std::to_string(app.pid()) + ".sh");
  fs::path log = root / "data/logs/update-install.log";
  EXPECT_EQ(read_file(script), installer_script_text());
  EXPECT_EQ(fs::status(script).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  std::vector<std::string> expected = {"/bin/sh", script.string(),  std::to_string(app.pid()),
                                       "linux",   archive.string(), fs::canonical(installed),
                                       "",        log.string(),     updates.string()};
  // The child has replaced its image once its command line shows the script.
  std::vector<std::string> seen;
  for (int i = 0; i < 100 && seen != expected; ++i) {
    seen = cmdline_of(*launched);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(seen, expected);
  // No write-access probe is left behind.
  for (const auto& e : fs::directory_iterator(root / "Apps")) {
    EXPECT_EQ(e.path().filename().string().find(".raroruvud-update-write-check"),
              std::string::npos);
  }

  kill(app.pid(), SIGKILL);
  app.wait(std::chrono::milliseconds(5000));
  int status = 0;
  ASSERT_EQ(waitpid(*launched, &status, 0), *launched);
  ASSERT_TRUE(WIFEXITED(status));
  // The archive is no archive; the installation stays as it was.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(read_file(log).find("installation failed: "), std::string::npos) << read_file(log);
  EXPECT_FALSE(fs::exists(script));
  EXPECT_EQ(read_file(installed), "#!/bin/sh\n");
  EXPECT_TRUE(fs::exists(archive));
}

}  // namespace
