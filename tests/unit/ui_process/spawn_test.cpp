// Children started by fork and exec: exit codes, start failures, what they inherit, and writes to
// a child that no longer reads.
#include "ui/children/spawn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/children/managed_process.h"

namespace {

using namespace std::chrono_literals;

// Polls every 5 ms. An empty result means the child had not ended by the limit, so a hung child
// fails the caller's comparison instead of blocking the test run.
std::optional<int> wait_exit(ui::ChildProcess& child, std::chrono::milliseconds limit = 10s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto code = child.try_exit_code()) return code;
    std::this_thread::sleep_for(5ms);
  }
  return std::nullopt;
}

// Returns at end of file, which comes once every holder of the pipe's write end has closed it, so
// it also waits for a child still running with its output open.
std::string read_all(const ui::UniqueFd& fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fd.get(), buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  return text;
}

// No argument follows the script, so $0 inside it is the shell's own argv[0]; the open-file test
// relies on this.
ui::SpawnRequest shell(const std::string& script) {
  ui::SpawnRequest r;
  r.program = "/bin/sh";
  r.args = {"-c", script};
  return r;
}

TEST(Spawn, ExitCodesAndSignals) {
  // Death by a signal is -1 whichever signal it was, so 9 and 15 give the same code.
  const std::vector<std::pair<std::string, int>> cases = {
      {"exit 0", 0}, {"exit 3", 3}, {"kill -9 $$", -1}, {"kill -15 $$", -1}};
  for (const auto& [script, code] : cases) {
    auto child = ui::spawn_child(shell(script));
    ASSERT_TRUE(child) << child.error().report();
    ui::ChildProcess process(child->pid);
    EXPECT_EQ(wait_exit(process), code) << script;
  }
}

TEST(Spawn, KillEndsTheChildAndTheStatusStaysKnown) {
  // exec puts sleep in the shell's place under the same pid, so the kill reaches sleep itself and
  // leaves no orphan behind.
  auto child = ui::spawn_child(shell("exec sleep 30"));
  ASSERT_TRUE(child);
  ui::ChildProcess process(child->pid);
  EXPECT_EQ(process.try_exit_code(), std::nullopt);
  EXPECT_TRUE(process.kill());
  EXPECT_EQ(wait_exit(process), -1);
  EXPECT_TRUE(process.kill()) << "killing an ended child is no failure";
  EXPECT_EQ(process.try_exit_code(), -1);
}

// A program started from its open file is the file that was opened, even once another file has
// been renamed over its path (as a package upgrade does), and its argv[0] still names the path.
TEST(Spawn, AnOpenProgramFileRunsAfterAnotherTookItsPath) {
  test_support::TempDir dir;
  const std::filesystem::path installed = dir / "installed-shell";
  std::filesystem::copy_file("/bin/sh", installed);
  ui::UniqueFd file(::open(installed.c_str(), O_PATH | O_CLOEXEC));
  ASSERT_TRUE(file.valid());
  const std::filesystem::path newer = dir / "newer";
  test_support::write_file(newer, "#!/bin/sh\necho newer\nexit 7\n");
  std::filesystem::permissions(newer, std::filesystem::perms::owner_all);
  // The rename swaps the directory entry and leaves the opened file alone; writing into the
  // installed path would change the very file the descriptor refers to.
  std::filesystem::rename(newer, installed);

  ui::SpawnRequest request = shell("echo \"$0\"");
  request.program = installed.string();
  request.program_fd = file.get();
  auto child = ui::spawn_child(request);
  ASSERT_TRUE(child) << child.error().report();
  ui::ChildProcess process(child->pid);
  EXPECT_EQ(read_all(child->stdout_fd), installed.string() + "\n");
  EXPECT_EQ(wait_exit(process), 0);

  // The same request without a descriptor goes by the path and runs the script, which proves that
  // the rename took effect.
  request.program_fd = -1;
  auto by_path = ui::spawn_child(request);
  ASSERT_TRUE(by_path) << by_path.error().report();
  ui::ChildProcess newer_process(by_path->pid);
  EXPECT_EQ(read_all(by_path->stdout_fd), "newer\n");
  EXPECT_EQ(wait_exit(newer_process), 7);
}

TEST(Spawn, StartFailuresAreErrors) {
  test_support::TempDir dir;
  ui::SpawnRequest missing_program;
  missing_program.program = dir / "nothing-here";
  ui::SpawnRequest missing_folder = shell("exit 0");
  missing_folder.working_dir = dir / "gone";
  // Both must come back as errors from spawn_child, not as a child that starts and then exits with
  // a code. The second has a working program, so its folder is the sole cause.
  for (const auto& request : {missing_program, missing_folder}) {
    auto child = ui::spawn_child(request);
    EXPECT_FALSE(child) << request.program;
  }
}

TEST(Spawn, WorkingFolderEnvironmentAndNoInheritedDescriptors) {
  test_support::TempDir dir;
  // A descriptor this process opened without close-on-exec must not reach the child.
  int leaked = ::open("/dev/null", O_RDONLY);
  // Descriptors 0 to 2 are expected in the child anyway, so a lower number here would prove
  // nothing.
  ASSERT_GE(leaked, 3);
  auto request =
      shell("pwd; echo \"$KAVRI_A|$KAVRI_B\"; ls /proc/self/fd | sort -n | tr '\\n' ' '");
  request.working_dir = dir.path();
  request.environment = {{"KAVRI_A", "one"}, {"KAVRI_B", ""}};
  // The request's value must win over the inherited one, so the child prints "one".
  setenv("KAVRI_A", "inherited", 1);
  // The extra descriptor is still open at this point. Had it reached the child as 3, ls would have
  // taken 4 for its listing and the line would read "0 1 2 3 4 ".
  auto child = ui::spawn_child(request);
  unsetenv("KAVRI_A");
  close(leaked);
  ASSERT_TRUE(child);
  std::string out = read_all(child->stdout_fd);
  ui::ChildProcess process(child->pid);
  EXPECT_EQ(wait_exit(process), 0);
  // ls holds one descriptor of its own for the listing.
  EXPECT_EQ(out, dir.path() + "\none|\n0 1 2 3 ") << out;
  EXPECT_FALSE(child->stdin_fd.valid()) << "standard input is /dev/null unless piped";
}

TEST(Spawn, WritingToAChildThatStoppedReadingFailsWithoutSigpipe) {
  // The shell closes its input before starting sleep, so sleep does not inherit it and the pipe is
  // left without a reader.
  auto request = shell("exec 0<&-; sleep 30");
  request.pipe_stdin = true;
  auto child = ui::spawn_child(request);
  ASSERT_TRUE(child);
  ui::ManagedProcess process;
  process.child = ui::ChildProcess(child->pid);
  process.stdin = std::move(child->stdin_fd);
  // The shell closes its end on its own time; the write fails once it did.
  auto deadline = std::chrono::steady_clock::now() + 10s;
  bool failed = false;
  while (!failed && std::chrono::steady_clock::now() < deadline) {
    // Writes made before that land in the pipe's buffer and succeed, hence the retries. The
    // default action of SIGPIPE would end the test process itself.
    failed = !ui::write_child_input(process, "CANCEL\n");
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(failed);
  process.stdin.reset();
  EXPECT_FALSE(ui::write_child_input(process, "CANCEL\n")) << "closed input";
  EXPECT_TRUE(process.child.kill());
  EXPECT_EQ(wait_exit(process.child), -1);
}

TEST(ProcessKind, TextBeforeTheFirstColon) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"lan-recv", "lan-recv"}, {"send:1-2-3", "send"}, {"lan-recv:7", "lan-recv"}, {"", ""}};
  for (const auto& [key, kind] : cases) EXPECT_EQ(ui::process_kind(key), kind) << key;
}

}  // namespace
