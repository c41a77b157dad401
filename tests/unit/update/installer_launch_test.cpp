// Starting the installer: finding the bundle, the layout and write checks, the script file and the
// arguments the started /bin/sh gets.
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

// An application bundle with the layout the launcher expects.
fs::path make_bundle(const fs::path& bundle, const std::string& executable = "RarorUvud") {
  write_file(bundle / "Contents/Info.plist", "<plist/>");
  write_file(bundle / "Contents/MacOS" / executable, "#!/bin/sh\n");
  return bundle / "Contents/MacOS" / executable;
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

TEST(InstallerLaunch, RefusesWhatIsNotAnIntactBundle) {
  TempDir dir;
  fs::path root = dir.path();
  fs::path loose = root / "bin/RarorUvud";
  write_file(loose, "x");
  fs::path wrong_name = make_bundle(root / "Wrong.app", "Other");
  fs::path no_plist = root / "NoPlist.app/Contents/MacOS/RarorUvud";
  write_file(no_plist, "x");
  struct Case {
    const char* name;
    fs::path executable;
    std::string error;
  };
  const Case cases[] = {
      {"outside any bundle", loose,
       "the running executable is not inside a macOS application bundle"},
      {"the test program itself", "",
       "the running executable is not inside a macOS application bundle"},
      {"main executable with another name", wrong_name,
       "the current application installation has an unexpected layout"},
      {"no Info.plist", no_plist, "the current application installation has an unexpected layout"},
      {"executable that does not exist", root / "none.app/Contents/MacOS/RarorUvud",
       "resolve the running RarorUvud executable: "},
  };
  for (const auto& c : cases) {
    InstallerLaunchContext context;
    context.executable = c.executable;
    context.data_dir = root / "data";
    auto launched = launch_update_installer(root / "update.zip", context);
    ASSERT_FALSE(launched) << c.name;
    EXPECT_EQ(launched.error().kind(), UpdateInstallLaunchError::Kind::Failed) << c.name;
    EXPECT_EQ(launched.error().display().substr(0, c.error.size()), c.error) << c.name;
  }
  EXPECT_FALSE(fs::exists(root / "data")) << "nothing is written before the checks pass";
}

TEST(InstallerLaunch, StartsTheScriptWithItsArguments) {
  TempDir dir;
  fs::path root = dir.path();
  // The innermost bundle is the target; its extension is matched in any letter case.
  make_bundle(root / "Apps/Outer.app");
  fs::path exe = make_bundle(root / "Apps/Outer.app/Contents/Inner.APP");
  fs::path archive = root / "data/updates/RarorUvud-1.0.8-macos.zip";
  write_file(archive, "not a zip archive");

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
  std::vector<std::string> expected = {
      "/bin/sh", script.string(),  std::to_string(app.pid()),
      "macos",   archive.string(), fs::canonical(root / "Apps/Outer.app/Contents/Inner.APP"),
      "",        log.string(),     updates.string()};
  // The child has replaced its image once its command line shows the script.
  std::vector<std::string> seen;
  for (int i = 0; i < 100 && seen != expected; ++i) {
    seen = cmdline_of(*launched);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(seen, expected);
  // No write-access probe is left behind.
  for (const auto& e : fs::directory_iterator(root / "Apps/Outer.app/Contents")) {
    EXPECT_EQ(e.path().filename().string().find(".raroruvud-update-write-check"),
              std::string::npos);
  }

  kill(app.pid(), SIGKILL);
  app.wait(std::chrono::milliseconds(5000));
  int status = 0;
  ASSERT_EQ(waitpid(*launched, &status, 0), *launched);
  ASSERT_TRUE(WIFEXITED(status));
  // This machine cannot unpack a macOS archive; the installation stays as it was.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(read_file(log).find("installation failed: could not extract the macOS update archive"),
            std::string::npos)
      << read_file(log);
  EXPECT_FALSE(fs::exists(script));
  EXPECT_TRUE(fs::exists(exe));
  EXPECT_TRUE(fs::exists(archive));
}

}  // namespace
