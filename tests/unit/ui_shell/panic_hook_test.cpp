// Crashes in a forked child with the hook installed, then reads the lifecycle line it left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>

#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "support/files_and_tickets.h"
#include "support/process.h"
#include "ui/logs/lifecycle_log.h"

namespace {

namespace fs = std::filesystem;

// The path goes in before the hook is initialised. This runs in the EXPECT_EXIT child, so every
// case can set its own path; in one shared process the second set would be refused.
void install_hook(const fs::path& log) {
  ui::UI_LIFECYCLE_LOG.set(log);
  ui::initialize_ui_lifecycle_log();
}

// Throws on a second thread because GoogleTest catches exceptions that leave an EXPECT_EXIT
// statement. An exception that leaves a thread's function ends in std::terminate instead. The
// abort after the join keeps the promise not to return.
[[noreturn]] void throw_uncaught(int kind) {
  std::thread thread([kind] {
    switch (kind) {
      case 0:
        throw std::runtime_error("receive folder vanished");
      case 1:
        throw std::string("owned text payload");
      case 2:
        throw "static text payload";
      default:
        throw 42;
    }
  });
  thread.join();
  std::abort();
}

// The message is the text expected between "panic: " and "; location=".
struct PanicCase {
  const char* name;
  int signal;
  std::string message;
};

// Returns the text from "panic: " up to its final newline, or an empty string if there is no such
// entry. The first newline must also be the last character, so a backtrace spread over several
// lines, or any later entry, fails the check.
std::string panic_line(const fs::path& log) {
  std::string text = test_support::read_file(log);
  size_t at = text.find(" panic: ");
  if (at == std::string::npos) return {};
  std::string line = text.substr(at + 1);
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line per crash";
  return line.substr(0, line.size() - 1);
}

TEST(PanicHookDeathTest, UncaughtExceptionsAreLoggedOnOneLine) {
  const PanicCase cases[] = {
      {"exception", SIGABRT, "receive folder vanished"},
      {"owned text", SIGABRT, "owned text payload"},
      {"static text", SIGABRT, "static text payload"},
      {"other payload", SIGABRT, "non-string panic payload"},
  };
  // The number picks both the thrown payload and the row of the table, so the rows must keep the
  // order of the switch; 3 reaches its default branch.
  for (int kind = 0; kind < 4; ++kind) {
    test_support::TempDir dir;
    fs::path log = fs::path(dir.path()) / "life.log";
    // The comma operator runs the installation first, then the crash, both in the child. The
    // parent reads the log from the folder it made beforehand.
    EXPECT_EXIT((install_hook(log), throw_uncaught(kind)), testing::KilledBySignal(SIGABRT), "")
        << cases[kind].name;
    std::string line = panic_line(log);
    EXPECT_TRUE(
        line.starts_with("panic: " + cases[kind].message + "; location=unknown; backtrace="))
        << cases[kind].name << ": " << line;
    // The frames are there, joined on one line.
    EXPECT_NE(line.find(" | "), std::string::npos) << line;
  }
}

TEST(PanicHookDeathTest, FatalSignalsAreLoggedAndKeepTheirDefaultAction) {
  const PanicCase cases[] = {
      {"segv", SIGSEGV, "fatal signal SIGSEGV"}, {"abort", SIGABRT, "fatal signal SIGABRT"},
      {"bus", SIGBUS, "fatal signal SIGBUS"},    {"fpe", SIGFPE, "fatal signal SIGFPE"},
      {"ill", SIGILL, "fatal signal SIGILL"},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    fs::path log = fs::path(dir.path()) / "life.log";
    // Expecting death by the same signal shows that logging does not swallow it or turn it into a
    // normal exit.
    EXPECT_EXIT((install_hook(log), raise(c.signal)), testing::KilledBySignal(c.signal), "")
        << c.name;
    std::string line = panic_line(log);
    EXPECT_TRUE(line.starts_with("panic: " + c.message + "; location=0x"))
        << c.name << ": " << line;
    EXPECT_NE(line.find("; backtrace="), std::string::npos) << line;
  }
}

TEST(PanicHookDeathTest, AFaultingAccessIsLogged) {
  test_support::TempDir dir;
  fs::path log = fs::path(dir.path()) / "life.log";
  // A page that may not be touched: writing to it faults at a known address.
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  // The child inherits the mapping at the same address, so the parent can build the expected
  // location from its own pointer.
  EXPECT_EXIT(
      {
        install_hook(log);
        *static_cast<volatile int*>(page) = 1;
      },
      testing::KilledBySignal(SIGSEGV), "");
  munmap(page, 4096);
  // The page is unmapped by now, but only the pointer's value is printed and nothing is read
  // through it.
  EXPECT_TRUE(panic_line(log).starts_with(
      fmt::format("panic: fatal signal SIGSEGV; location={}; backtrace=", page)))
      << panic_line(log);
}

}  // namespace
