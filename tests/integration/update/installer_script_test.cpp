// The update installer script run by /bin/sh on a test installation: replacing the application,
// starting it, refusing bad archives and putting the old version back. The macOS branch runs with
// stand-ins for ditto and open laid over /usr/bin in a private mount namespace.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/files_and_tickets.h"
#include "support/process.h"
#include "update/installer_script.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using namespace std::chrono_literals;
using test_support::ProcessSpec;
using test_support::TempDir;

// The stream is a temporary and closes at the end of its statement, so the content is complete
// before the mode is set. The mode is set explicitly because the umask would affect a new file,
// and an existing one would keep its old mode.
void write_file(const fs::path& p, const std::string& text, fs::perms mode = fs::perms(0644)) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  fs::permissions(p, mode);
}

// A fatal assertion leaves only this function. The calling test goes on, with the failure
// recorded.
void run(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The messages of the log, without their time and pid prefix.
std::vector<std::string> log_messages(const fs::path& log) {
  std::vector<std::string> out;
  std::istringstream in(read_file(log));
  std::string line;
  while (std::getline(in, line)) {
    // The tag is 24 characters long, so the search for the next blank starts at the pid and the
    // message begins after that blank. A line ending in "[update-installer] pid=77 restored"
    // yields "restored".
    size_t tag = line.find(" [update-installer] pid=");
    // A line without the tag is skipped, so other output in the log does not upset the
    // comparisons.
    if (tag == std::string::npos) continue;
    size_t message = line.find(' ', tag + 24);
    out.push_back(line.substr(message + 1));
  }
  return out;
}

// An application that records that it ran and stays up, or fails at once.
std::string app_script(const fs::path& ran_log, const std::string& name, bool fails) {
  // The $$ is left for the application's own shell, which writes its process id after the name.
  // The fixture's destructor later uses that id to end it.
  std::string s = "#!/bin/sh\necho \"" + name + " $$\" >> '" + ran_log.string() + "'\n";
  // With exec the sleep takes over the shell's process, so the recorded id still belongs to what
  // is running. A plain sleep would be a separate process that outlives the kill.
  s += fails ? "exit 3\n" : "exec sleep 30\n";
  return s;
}

// A process id that no longer exists.
pid_t ended_pid() {
  // Waiting also reaps the child, so its id no longer names a process and the installer has
  // nothing to wait for.
  ProcessSpec spec;
  spec.program = "/bin/true";
  test_support::Child child(spec);
  child.wait(5000ms);
  return child.pid();
}

// A test installation in a temporary folder, with the script placed where an update would put it.
// The outcome is read from files: the script's log, the names the applications leave in ran.log,
// and the arguments that replaced desktop commands write down.
class InstallerTest : public ::testing::Test {
 protected:
  InstallerTest() {
    // These replacements only note their arguments, so a test neither opens a window nor touches
    // the real icon cache. They take effect because shell() puts their folder first in PATH.
    write_file(bin_ / "xdg-open",
               "#!/bin/sh\necho \"$1\" >> '" + (root_ / "opened.log").string() + "'\n",
               fs::perms(0755));
    write_file(bin_ / "gtk-update-icon-cache",
               "#!/bin/sh\necho \"$*\" >> '" + (root_ / "iconcache.log").string() + "'\n",
               fs::perms(0755));
    fs::create_directories(updates_);
    fs::create_directories(logs_);
    // The script needs no execute permission, because it is given to /bin/sh as a file to read.
    write_file(script_, std::string(update::installer_script_text()), fs::perms(0600));
  }
  ~InstallerTest() override {
    // Applications the script started keep running after it ends.
    std::istringstream in(read_file(ran_log_));
    // The log holds one name and one process id per line. It is still there to read, as the
    // temporary folder is removed only after this body has finished.
    std::string name;
    pid_t pid;
    while (in >> name >> pid) kill(pid, SIGKILL);
  }

  // The first element is the script itself; the seven after it are its positional arguments. An
  // empty icon path still takes its place, so the log and the updates folder keep their positions.
  std::vector<std::string> args(const std::string& platform, pid_t wait_for, const fs::path& target,
                                const fs::path& icon = {}) const {
    return {script_.string(),  std::to_string(wait_for), platform,
            archive_.string(), target.string(),          icon.string(),
            log_.string(),     updates_.string()};
  }

  ProcessSpec shell(std::vector<std::string> arguments) const {
    ProcessSpec spec;
    spec.program = "/bin/sh";
    spec.args = std::move(arguments);
    // The rest of the search path is limited to the system folders, so the script does not depend
    // on the PATH of whoever runs the tests.
    spec.env["PATH"] = bin_.string() + ":/usr/bin:/bin";
    spec.timeout = 60000ms;
    return spec;
  }

  // A Linux archive holding the members given as (name, content, mode).
  void linux_archive(const std::vector<std::tuple<std::string, std::string, int>>& members) {
    fs::path src = root_ / "archive-src";
    // Cleared first, so no file of an earlier archive stays behind in the folder.
    fs::remove_all(src);
    fs::create_directories(src);
    std::string names;
    for (const auto& [name, content, mode] : members) {
      write_file(src / name, content, fs::perms(mode));
      names += " '" + name + "'";
    }
    // With -C the members are stored by bare name at the top of the archive, and in the order
    // given.
    run("tar -czf '" + archive_.string() + "' -C '" + src.string() + "'" + names);
  }

  // Names in the order the applications started, which shows both whether and when each version
  // ran.
  std::vector<std::string> ran() const {
    std::vector<std::string> out;
    std::istringstream in(read_file(ran_log_));
    std::string name;
    pid_t pid;
    while (in >> name >> pid) out.push_back(name);
    return out;
  }

  // Looks for the temporary names an installation uses beside its target, such as
  // .RarorUvud-previous-77, with either a dash or a dot before the word. None may remain, whether
  // the update succeeded or was undone.
  bool leftovers_in(const fs::path& dir) const {
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      if (n.find("-update-") != std::string::npos || n.find("-previous-") != std::string::npos ||
          n.find("-failed-") != std::string::npos || n.find(".update-") != std::string::npos ||
          n.find(".previous-") != std::string::npos || n.find(".failed-") != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  // After a run the script has deleted itself and its work folder. A test that runs the installer
  // again must therefore write the script anew.
  void expect_script_cleaned_up() const {
    EXPECT_FALSE(fs::exists(script_));
    // rfind with position 0 matches only at the start of the name, so npos means that the entry is
    // not a work folder.
    for (const auto& e : fs::directory_iterator(updates_)) {
      EXPECT_EQ(e.path().filename().string().rfind("install-work-", 0), std::string::npos);
    }
    EXPECT_TRUE(fs::exists(archive_)) << "the downloaded archive stays";
  }

  // The paths below are built from one another in order of declaration, so the temporary folder
  // has to come first and none may move above one it uses.
  TempDir dir_;
  fs::path root_ = dir_.path();
  fs::path bin_ = root_ / "bin";
  fs::path updates_ = root_ / "data/updates";
  fs::path logs_ = root_ / "data/logs";
  fs::path log_ = logs_ / "update-install.log";
  fs::path script_ = updates_ / "install-update-4242.sh";
  fs::path archive_ = updates_ / "RarorUvud-1.0.8-linux.tar.gz";
  fs::path ran_log_ = root_ / "ran.log";
  fs::path install_ = root_ / "opt/raroruvud";
  fs::path target_ = install_ / "RarorUvud";
  fs::path icon_ = root_ / "share/icons/hicolor/256x256/apps/raroruvud.png";
};

TEST_F(InstallerTest, LinuxReplacesTheApplicationAndStartsIt) {
  write_file(target_, app_script(ran_log_, "old", false), fs::perms(0755));
  write_file(icon_, "old icon");
  std::string new_app = app_script(ran_log_, "new", false);
  // The modes in the archive differ from the ones expected afterwards: 0700 against 0755 and 0600
  // against 0644. A mode simply carried over from the archive would fail the checks.
  linux_archive({{"RarorUvud", new_app, 0700}, {"RarorUvud.png", "new icon", 0600}});

  auto result = test_support::run_process(shell(args("linux", ended_pid(), target_, icon_)));
  EXPECT_EQ(result.exit_status, 0) << read_file(log_);
  EXPECT_EQ(read_file(target_), new_app);
  EXPECT_EQ(fs::status(target_).permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_EQ(read_file(icon_), "new icon");
  EXPECT_EQ(fs::status(icon_).permissions() & fs::perms::all, fs::perms(0644));
  // Only the new version may have run; the old one is replaced without being started.
  EXPECT_EQ(ran(), std::vector<std::string>{"new"});
  EXPECT_EQ(log_messages(log_),
            std::vector<std::string>{"update installed and restarted successfully"});
  // The cache is refreshed once, for the theme folder, which lies two levels above the icon's own
  // folder: from hicolor/256x256/apps up to hicolor.
  EXPECT_EQ(read_file(root_ / "iconcache.log"),
            "-f " + (root_ / "share/icons/hicolor").string() + "\n");
  // The archive is opened for the user only when an update fails.
  EXPECT_FALSE(fs::exists(root_ / "opened.log"));
  EXPECT_FALSE(leftovers_in(install_));
  EXPECT_FALSE(leftovers_in(icon_.parent_path()));
  expect_script_cleaned_up();
}

// Here the files are already swapped when the failure shows, because the new application can only
// be tried in its place. Binary and icon both have to come back, and the old version has to be
// started again.
TEST_F(InstallerTest, LinuxPutsTheOldVersionBackWhenTheNewOneFails) {
  std::string old_app = app_script(ran_log_, "old", false);
  write_file(target_, old_app, fs::perms(0755));
  write_file(icon_, "old icon");
  linux_archive({{"RarorUvud", app_script(ran_log_, "new", true), 0755},
                 {"RarorUvud.png", "new icon", 0644}});

  auto result = test_support::run_process(shell(args("linux", ended_pid(), target_, icon_)));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(read_file(target_), old_app);
  EXPECT_EQ(read_file(icon_), "old icon");
  // The new version is tried once and not again, and the old one starts only after it has failed.
  EXPECT_EQ(ran(), (std::vector<std::string>{"new", "old"}));
  EXPECT_EQ(log_messages(log_),
            (std::vector<std::string>{
                "installation failed: could not restart the updated application",
                "restored the previous application", "started the previous application"}));
  // The failed update ends by opening the downloaded archive, which is why the archive itself must
  // not be deleted.
  EXPECT_EQ(read_file(root_ / "opened.log"), archive_.string() + "\n");
  EXPECT_FALSE(leftovers_in(install_));
  EXPECT_FALSE(leftovers_in(icon_.parent_path()));
  expect_script_cleaned_up();
}

// Every case is refused before anything is replaced, so the old files stay as they were and the
// log has no message about restoring. The old application is still started, since it had been
// closed for the update.
TEST_F(InstallerTest, LinuxRefusesBadArchives) {
  const std::string app = app_script(ran_log_, "new", false);
  // make builds the archive for the case, and with_icon decides whether an icon path is passed to
  // the script. The reason is the exact text expected in the log after "installation failed: ".
  struct Case {
    const char* name;
    std::function<void()> make;
    bool with_icon;
    std::string reason;
  };
  const Case cases[] = {
      {"icon member missing",
       [&] {
         // The png member is required even though this case passes no icon path.
         linux_archive({{"RarorUvud", app, 0755}});
       },
       false, "could not extract the Linux application binary"},
      {"not an archive", [&] { write_file(archive_, "garbage"); }, false,
       "could not extract the Linux application binary"},
      {"binary is a link",
       [&] {
         fs::path src = root_ / "archive-src";
         fs::remove_all(src);
         fs::create_directories(src);
         write_file(src / "RarorUvud.png", "icon");
         // The link points to a real executable, so a check that follows links would accept it.
         fs::create_symlink("/bin/sh", src / "RarorUvud");
         run("tar -czf '" + archive_.string() + "' -C '" + src.string() +
             "' RarorUvud RarorUvud.png");
       },
       false, "the Linux update archive has an unexpected layout"},
      {"binary is a hard link",
       [&] {
         fs::path src = root_ / "archive-src";
         fs::remove_all(src);
         fs::create_directories(src);
         write_file(src / "RarorUvud.png", "icon");
         // tar stores a file's second name as a hard link to the first. "other" therefore has to
         // be packed before RarorUvud for the binary to become the link entry.
         write_file(src / "other", app, fs::perms(0755));
         fs::create_hard_link(src / "other", src / "RarorUvud");
         run("tar -czf '" + archive_.string() + "' -C '" + src.string() +
             "' other RarorUvud RarorUvud.png");
       },
       false, "the Linux update archive has an unexpected layout"},
      {"member leaving the folder",
       [&] {
         // Packing from an inner folder gives "../escaped" something real to name, one level above
         // it.
         fs::path src = root_ / "archive-src/inner";
         fs::remove_all(root_ / "archive-src");
         write_file(src / "RarorUvud", app, fs::perms(0755));
         write_file(src / "RarorUvud.png", "icon");
         write_file(root_ / "archive-src/escaped", "x");
         // Without -P tar strips the leading "../" from member names, and the case would test an
         // ordinary archive.
         run("tar -czPf '" + archive_.string() + "' -C '" + src.string() +
             "' RarorUvud RarorUvud.png ../escaped");
       },
       false, "the Linux update archive has an unexpected layout"},
      {"binary is a folder",
       [&] {
         fs::path src = root_ / "archive-src";
         fs::remove_all(src);
         fs::create_directories(src / "RarorUvud");
         write_file(src / "RarorUvud.png", "icon");
         run("tar -czf '" + archive_.string() + "' -C '" + src.string() +
             "' RarorUvud RarorUvud.png");
       },
       false, "the Linux update archive has an unexpected layout"},
      {"icon is a folder",
       [&] {
         fs::path src = root_ / "archive-src";
         fs::remove_all(src);
         write_file(src / "RarorUvud", app, fs::perms(0755));
         // This case does pass an icon path, and so it reaches the check of the icon, which has
         // its own message.
         fs::create_directories(src / "RarorUvud.png");
         run("tar -czf '" + archive_.string() + "' -C '" + src.string() +
             "' RarorUvud RarorUvud.png");
       },
       true, "the Linux update archive has no valid icon"},
  };
  std::string old_app = app_script(ran_log_, "old", false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one installation, so the log, the opened file, the targets and the
    // self-deleting script are set up afresh for each. Otherwise a case would see the messages of
    // the one before.
    fs::remove(log_);
    fs::remove(root_ / "opened.log");
    write_file(target_, old_app, fs::perms(0755));
    write_file(icon_, "old icon");
    write_file(script_, std::string(update::installer_script_text()), fs::perms(0600));
    c.make();
    auto result = test_support::run_process(
        shell(args("linux", ended_pid(), target_, c.with_icon ? icon_ : fs::path())));
    EXPECT_EQ(result.exit_status, 1);
    // The target is compared as a whole, so even a briefly replaced binary would have to be back
    // exactly as it was.
    EXPECT_EQ(read_file(target_), old_app);
    EXPECT_EQ(read_file(icon_), "old icon");
    // A member named "../escaped" lands beside the folder it is unpacked in. Both the updates
    // folder and the one above it are checked for it.
    EXPECT_FALSE(fs::exists(root_ / "data/escaped"));
    EXPECT_FALSE(fs::exists(updates_ / "escaped"));
    auto messages = log_messages(log_);
    // A fatal check, because the next lines index both messages.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "installation failed: " + c.reason);
    EXPECT_EQ(messages[1], "started the previous application");
    EXPECT_EQ(read_file(root_ / "opened.log"), archive_.string() + "\n");
    EXPECT_FALSE(leftovers_in(install_));
    expect_script_cleaned_up();
  }
}

// Two things in one run: the installer waits as long as the given process lives, and it looks at
// its staging paths after the wait, not before. The link is therefore made while it is still
// waiting.
TEST_F(InstallerTest, WaitsForTheApplicationAndChecksItsPaths) {
  write_file(target_, app_script(ran_log_, "old", false), fs::perms(0755));
  linux_archive(
      {{"RarorUvud", app_script(ran_log_, "new", false), 0755}, {"RarorUvud.png", "icon", 0644}});
  ProcessSpec app_spec;
  // Any long-lived process will do as the running application, because the script is told only its
  // id.
  app_spec.program = "/bin/sleep";
  app_spec.args = {"30"};
  test_support::Child app(app_spec);
  test_support::Child installer(shell(args("linux", app.pid(), target_)));
  // While the application runs nothing is touched; meanwhile a link appears where the script will
  // put its backup.
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(installer.exited());
  // The script puts its own process id into the name of the backup, so the test can work out the
  // path in advance: id 77 gives .RarorUvud-previous-77.
  fs::path backup = install_ / (".RarorUvud-previous-" + std::to_string(installer.pid()));
  // The link leads nowhere on purpose. A plain existence test follows links and reports nothing
  // there, so only a check for the link itself notices it.
  fs::create_symlink("/nonexistent", backup);
  // The log is still absent, so a waiting installer has not reported anything yet.
  EXPECT_FALSE(fs::exists(log_));
  kill(app.pid(), SIGKILL);
  // A killed child keeps its process id until its parent has waited for it, so without this line
  // the installer could go on seeing the application.
  app.wait(5000ms);
  auto result = installer.wait(60000ms);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(log_messages(log_),
            (std::vector<std::string>{"installation failed: an update staging path already exists",
                                      "started the previous application"}));
  // The script must not remove what it did not create. The link matches the names leftovers_in()
  // looks for, so that check is not made here.
  EXPECT_TRUE(fs::is_symlink(backup));
  expect_script_cleaned_up();
}

// Three refusals that share one archive. The script is written again before the second and the
// third run, as each starts from a fresh copy.
TEST_F(InstallerTest, RefusesChangedPathsAndMissingArguments) {
  linux_archive(
      {{"RarorUvud", app_script(ran_log_, "new", false), 0755}, {"RarorUvud.png", "icon", 0644}});
  // No application at the target: nothing to restore or start.
  auto missing = test_support::run_process(shell(args("linux", ended_pid(), target_)));
  EXPECT_EQ(missing.exit_status, 1);
  // One message only: with nothing at the target there is no old version to start, so the usual
  // second message is absent.
  EXPECT_EQ(log_messages(log_),
            std::vector<std::string>{
                "installation failed: the current application path no longer exists"});
  EXPECT_TRUE(ran().empty());

  // An icon that became a link.
  fs::remove(log_);
  write_file(script_, std::string(update::installer_script_text()), fs::perms(0600));
  write_file(target_, app_script(ran_log_, "old", false), fs::perms(0755));
  write_file(root_ / "elsewhere.png", "x");
  fs::create_directories(icon_.parent_path());
  // The link leads to an existing file, so writing through it would change something outside the
  // icon folder.
  fs::create_symlink(root_ / "elsewhere.png", icon_);
  auto linked = test_support::run_process(shell(args("linux", ended_pid(), target_, icon_)));
  EXPECT_EQ(linked.exit_status, 1);
  EXPECT_EQ(log_messages(log_)[0],
            "installation failed: the installed Linux icon path has changed");
  // The link is neither followed nor replaced.
  EXPECT_TRUE(fs::is_symlink(icon_));

  // Too few arguments: the script stops before touching anything.
  fs::remove(log_);
  write_file(script_, std::string(update::installer_script_text()), fs::perms(0600));
  std::vector<std::string> short_args = args("linux", ended_pid(), target_);
  // Script, process id, platform, archive and target remain; the icon, the log and the updates
  // folder are cut off.
  short_args.resize(5);
  auto result = test_support::run_process(shell(short_args));
  EXPECT_NE(result.exit_status, 0);
  // Without its path the log cannot be written, so only the exit status tells of this failure. The
  // script has not deleted itself either, unlike after the other refusals.
  EXPECT_FALSE(fs::exists(log_));
  EXPECT_TRUE(fs::exists(target_));
  EXPECT_TRUE(fs::exists(script_));
}

// The macOS branch with stand-ins for /usr/bin/ditto (unzip, cp) and /usr/bin/open, laid over
// /usr/bin in a private mount namespace; skipped where such a namespace cannot be made.
class MacosInstallerTest : public InstallerTest {
 protected:
  // The tools are replaced by mounting over /usr/bin and not through PATH, so that calls by
  // absolute path reach the replacements as well.
  void SetUp() override {
    fs::path fake = root_ / "usr-bin";
    // With -x the third argument is the archive and the fourth the destination, which unzip takes
    // over; otherwise it is a plain recursive copy. The execute bits have to survive both, because
    // the bundle's layout check depends on them.
    write_file(fake / "ditto",
               "#!/bin/sh\nif [ \"$1\" = -x ]; then exec unzip -q \"$3\" -d \"$4\"; fi\n"
               "exec cp -R \"$1\" \"$2\"\n",
               fs::perms(0755));
    // With -n the bundle is the third argument and its executable takes over the process, so an
    // application that fails at once makes this command fail too. Any other call only records what
    // was to be opened.
    write_file(fake / "open",
               "#!/bin/sh\nif [ \"$1\" = -n ]; then exec \"$3/Contents/MacOS/RarorUvud\"; fi\n"
               "echo \"$1\" >> '" +
                   (root_ / "opened.log").string() + "'\n",
               fs::perms(0755));
    // Two lower layers without an upper one make a read-only overlay. The leftmost is on top, so
    // the two replacements hide the real commands and the rest of /usr/bin stays visible.
    overlay_ = "mount -t overlay overlay -o lowerdir=" + fake.string() + ":/usr/bin /usr/bin";
    // A trial mount in a namespace that ends with this command. If it fails, the skip leaves SetUp
    // here and the test body does not run, so the paths below may stay unset.
    if (std::system(("unshare -m sh -c '" + overlay_ + "' >/dev/null 2>&1").c_str()) != 0) {
      GTEST_SKIP() << "no private mount namespace with an overlay here";
    }
    // Changed before any arguments are built, as args() reads the archive path when it is called.
    archive_ = updates_ / "RarorUvud-1.0.8-macos.zip";
    bundle_ = root_ / "Applications/RarorUvud.app";
  }

  ProcessSpec macos_shell(pid_t wait_for) const {
    std::string command = overlay_ + " && exec /bin/sh";
    // Each argument is put in single quotes, which also keeps the empty icon argument as ''.
    // Without the quotes it would vanish and the later arguments would move up by one.
    for (const auto& a : args("macos", wait_for, bundle_)) command += " '" + a + "'";
    // The command is handed over as $0 of the outer shell, so its quotes need no second round of
    // escaping. The mount and the installer then run in the same private namespace, and the mount
    // disappears with it.
    ProcessSpec spec = shell({"-c", "exec unshare -m sh -c \"$0\"", command});
    return spec;
  }

  // The name is written into the plist and into the start script, so a test can tell which version
  // is installed and which one ran.
  void make_bundle(const fs::path& bundle, const std::string& name, bool fails) {
    write_file(bundle / "Contents/Info.plist", "<plist>" + name + "</plist>");
    write_file(bundle / "Contents/MacOS/RarorUvud", app_script(ran_log_, name, fails),
               fs::perms(0755));
  }

  // Zips the folder's content (links kept as links).
  void zip_folder(const fs::path& folder) {
    // zip adds to an archive that already exists, so an old one would leak its members into the
    // next case.
    fs::remove(archive_);
    // -y stores links as links; without it the link cases would pack the files the links point to.
    // Zipping "." from inside the folder keeps the test's own paths out of the member names.
    run("cd '" + folder.string() + "' && zip -qry '" + archive_.string() + "' .");
  }

  std::string overlay_;
  fs::path bundle_;
};

TEST_F(MacosInstallerTest, ReplacesTheBundleOrPutsItBack) {
  make_bundle(bundle_, "old", false);
  fs::path src = root_ / "zip-src";
  make_bundle(src / "RarorUvud.app", "new", false);
  zip_folder(src);
  auto result = test_support::run_process(macos_shell(ended_pid()));
  EXPECT_EQ(result.exit_status, 0) << read_file(log_) << result.err;
  EXPECT_EQ(read_file(bundle_ / "Contents/Info.plist"), "<plist>new</plist>");
  EXPECT_EQ(ran(), std::vector<std::string>{"new"});
  EXPECT_FALSE(leftovers_in(bundle_.parent_path()));
  expect_script_cleaned_up();

  // A new version that fails to start is moved aside and the old bundle comes back.
  fs::remove(ran_log_);
  fs::remove(log_);
  write_file(script_, std::string(update::installer_script_text()), fs::perms(0600));
  fs::remove_all(src);
  make_bundle(src / "RarorUvud.app", "broken", true);
  zip_folder(src);
  result = test_support::run_process(macos_shell(ended_pid()));
  EXPECT_EQ(result.exit_status, 1);
  // The version installed by the first half is the old one in this half, so "new" here means that
  // the bundle was put back.
  EXPECT_EQ(read_file(bundle_ / "Contents/Info.plist"), "<plist>new</plist>");
  EXPECT_EQ(ran(), (std::vector<std::string>{"broken", "new"}));
  EXPECT_EQ(log_messages(log_),
            (std::vector<std::string>{
                "installation failed: could not restart the updated application",
                "restored the previous application", "started the previous application"}));
  EXPECT_EQ(read_file(root_ / "opened.log"), archive_.string() + "\n");
  EXPECT_FALSE(leftovers_in(bundle_.parent_path()));
}

TEST_F(MacosInstallerTest, RefusesUnexpectedArchives) {
  struct Case {
    const char* name;
    // A null make stands for an archive that is no zip file at all.
    std::function<void(const fs::path&)> make;  // fills the folder that is zipped
    std::string reason;
    bool escaping_member = false;  // adds a member named "../escaped"
  };
  const Case cases[] = {
      {"no bundle at the top",
       [&](const fs::path& src) { make_bundle(src / "Other.app", "new", false); },
       "the macOS update archive has an unexpected application layout"},
      {"executable not executable",
       [&](const fs::path& src) {
         make_bundle(src / "RarorUvud.app", "new", false);
         // The file is there with the right name, so only a check of the execute bit can refuse
         // it.
         fs::permissions(src / "RarorUvud.app/Contents/MacOS/RarorUvud", fs::perms(0644));
       },
       "the macOS update archive has an unexpected application layout"},
      {"link out of the bundle",
       [&](const fs::path& src) {
         make_bundle(src / "RarorUvud.app", "new", false);
         fs::create_symlink("/etc", src / "RarorUvud.app/Contents/Resources");
       },
       "the macOS update archive has an unexpected application layout"},
      {"link climbing out",
       [&](const fs::path& src) {
         make_bundle(src / "RarorUvud.app", "new", false);
         // Seen from Contents, one step up is the bundle, two are the folder it is unpacked in and
         // three lie outside that. The link is relative, so refusing absolute targets alone would
         // not catch it.
         fs::create_symlink("../../..", src / "RarorUvud.app/Contents/up");
       },
       "the macOS update archive has an unexpected application layout"},
      {"member leaving the folder",
       [&](const fs::path& src) { make_bundle(src / "RarorUvud.app", "new", false); },
       "the macOS update archive has an unexpected application layout", true},
      {"not an archive", nullptr, "could not extract the macOS update archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(bundle_);
    make_bundle(bundle_, "old", false);
    // Removed for each case, so the list of started applications holds this case's starts alone.
    fs::remove(ran_log_);
    fs::remove(log_);
    write_file(script_, std::string(update::installer_script_text()), fs::perms(0600));
    fs::path src = root_ / "zip-src";
    fs::remove_all(src);
    fs::create_directories(src);
    if (c.make) {
      c.make(src);
      zip_folder(src);
    } else {
      write_file(archive_, "garbage");
    }
    if (c.escaping_member) {
      // Python's zipfile stores the name as given, "../" included, and mode 'a' adds it to the
      // otherwise valid archive made just before.
      run("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'a'); "
          "z.writestr('../escaped','x'); z.close()\" '" +
          archive_.string() + "'");
    }
    auto result = test_support::run_process(macos_shell(ended_pid()));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(read_file(bundle_ / "Contents/Info.plist"), "<plist>old</plist>");
    EXPECT_FALSE(fs::exists(updates_ / "escaped"));
    auto messages = log_messages(log_);
    ASSERT_EQ(messages.size(), 2u) << read_file(log_);
    EXPECT_EQ(messages[0], "installation failed: " + c.reason);
    EXPECT_EQ(messages[1], "started the previous application");
    // Only the old version may have started; nothing from a refused archive may be run.
    EXPECT_EQ(ran(), std::vector<std::string>{"old"});
  }
}

}  // namespace
