// The single-instance guard between real processes: a second start hands its activation to the
// first and ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using test_support::Child;
using test_support::ProcessSpec;

ProcessSpec instance(const std::string& data_dir, const std::string& runtime_dir, int wait_ms) {
  ProcessSpec spec;
  spec.program = KAVRI_UI_SHELL_INSTANCE;
  spec.args = {data_dir, std::to_string(wait_ms)};
  spec.env["XDG_RUNTIME_DIR"] = runtime_dir;
  spec.timeout = std::chrono::seconds(20);
  return spec;
}

TEST(SingleInstanceProcesses, SecondStartIsForwardedAndActivatesTheFirst) {
  test_support::TempDir runtime, data;
  Child first(instance(data.path(), runtime.path(), 15000));
  ASSERT_TRUE(first.wait_for_output("started\n", std::chrono::seconds(10))) << first.out();
  auto second = test_support::run_process(instance(data.path(), runtime.path(), 0));
  EXPECT_EQ(second.exit_status, 0) << second.out << second.err;
  EXPECT_EQ(second.out, "forwarded\n");
  auto result = first.wait(std::chrono::seconds(15));
  EXPECT_EQ(result.exit_status, 0) << result.out;
  EXPECT_EQ(result.out, "started\nactivated\n");
}

ProcessSpec quitting_instance(const std::string& data_dir, const std::string& runtime_dir,
                              int quit_after_ms, int linger_ms) {
  ProcessSpec spec = instance(data_dir, runtime_dir, 0);
  spec.args.push_back(std::to_string(quit_after_ms));
  spec.args.push_back(std::to_string(linger_ms));
  return spec;
}

// A start while the running instance quits (its activations closed, its lock still held while it
// saves) is not handed to it: the start waits for the lock and becomes the instance itself. A
// start before the quit is still handed over.
TEST(SingleInstanceProcesses, StartDuringAQuitBecomesTheNextInstance) {
  test_support::TempDir runtime, data;
  Child dying(quitting_instance(data.path(), runtime.path(), 0, 1500));
  ASSERT_TRUE(dying.wait_for_output("quitting\n", std::chrono::seconds(10))) << dying.out();
  auto begin = std::chrono::steady_clock::now();
  Child next(instance(data.path(), runtime.path(), 15000));
  ASSERT_TRUE(next.wait_for_output("started\n", std::chrono::seconds(10))) << next.out();
  auto waited = std::chrono::steady_clock::now() - begin;
  auto first = dying.wait(std::chrono::seconds(10));
  EXPECT_EQ(first.exit_status, 0);
  EXPECT_EQ(first.out, "started\nquitting\n") << "a closed instance took an activation";
  // It could only start once the quitting one let go of the lock.
  EXPECT_GE(waited, std::chrono::milliseconds(1000));

  auto later = test_support::run_process(instance(data.path(), runtime.path(), 0));
  EXPECT_EQ(later.out, "forwarded\n");
  EXPECT_EQ(next.wait(std::chrono::seconds(15)).out, "started\nactivated\n");
}

// A running desktop of an older build: it holds the lock and takes each activation (each raises
// its window) without a word in answer. Counts the activations it took.
class OlderInstance {
 public:
  OlderInstance(const fs::path& data_dir, const fs::path& runtime_dir) {
    lock_ =
        ::open((data_dir / "desktop-instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    locked_ = lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) == 0;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path =
        (runtime_dir / ("kavri-zori-" + std::to_string(::getuid()) + ".sock")).string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    listening_ = listener_ >= 0 &&
                 ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(listener_, 16) == 0;
    if (listening_) {
      thread_ = std::thread([this] {
        for (;;) {
          int connection = ::accept(listener_, nullptr, nullptr);
          if (connection < 0) return;
          ++activations_;
          ::close(connection);
        }
      });
    }
  }
  ~OlderInstance() { quit(); }
  bool ready() const { return locked_ && listening_; }
  int activations() const { return activations_; }
  // Stops listening and lets go of the lock, as its process ending does.
  void quit() {
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(std::exchange(listener_, -1));
    if (lock_ >= 0) ::close(std::exchange(lock_, -1));
  }

 private:
  int lock_ = -1, listener_ = -1;
  bool locked_ = false, listening_ = false;
  std::atomic<int> activations_{0};
  std::thread thread_;
};

// A new build started beside an older running desktop raises that window once, then waits for its
// lock, and becomes the instance once the older one has quit.
TEST(SingleInstanceProcesses, StartBesideAnOlderInstanceActivatesItOnceAndWaitsForItsLock) {
  test_support::TempDir runtime, data;
  OlderInstance older(data.path(), runtime.path());
  ASSERT_TRUE(older.ready()) << std::strerror(errno);
  Child next(instance(data.path(), runtime.path(), 15000));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (older.activations() == 0 && std::chrono::steady_clock::now() < deadline)
    next.pump(std::chrono::milliseconds(20));
  ASSERT_EQ(older.activations(), 1);
  // No event marks a knock that does not come: a second, about twenty at the pace of the
  // retries for a missing listener, shows whether any does.
  next.pump(std::chrono::milliseconds(1000));
  EXPECT_EQ(older.activations(), 1);
  EXPECT_FALSE(next.exited()) << next.out();
  older.quit();
  ASSERT_TRUE(next.wait_for_output("started\n", std::chrono::seconds(10))) << next.out();
  EXPECT_EQ(older.activations(), 1);
  auto forwarded = test_support::run_process(instance(data.path(), runtime.path(), 0));
  EXPECT_EQ(forwarded.out, "forwarded\n");
  EXPECT_EQ(next.wait(std::chrono::seconds(15)).out, "started\nactivated\n");
}

TEST(SingleInstanceProcesses, CrashedInstanceLeavesNothingThatBlocksTheNextStart) {
  test_support::TempDir runtime, data;
  Child crashed(instance(data.path(), runtime.path(), 15000));
  ASSERT_TRUE(crashed.wait_for_output("started\n", std::chrono::seconds(10)));
  kill(crashed.pid(), SIGKILL);
  crashed.wait(std::chrono::seconds(10));
  ASSERT_FALSE(fs::is_empty(runtime.path())) << "the socket file stays behind";

  Child next(instance(data.path(), runtime.path(), 15000));
  ASSERT_TRUE(next.wait_for_output("started\n", std::chrono::seconds(10))) << next.out();
  auto forwarded = test_support::run_process(instance(data.path(), runtime.path(), 0));
  EXPECT_EQ(forwarded.out, "forwarded\n");
  EXPECT_EQ(next.wait(std::chrono::seconds(15)).out, "started\nactivated\n");
}

// Two starts at the same moment: the lock is taken but nobody listens yet. The second start keeps
// trying for about a second, then ends as forwarded, without an error.
TEST(SingleInstanceProcesses, LockWithoutListenerStillEndsAsForwarded) {
  test_support::TempDir runtime, data;
  fs::path lock = fs::path(data.path()) / "desktop-instance.lock";
  int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  auto begin = std::chrono::steady_clock::now();
  auto second = test_support::run_process(instance(data.path(), runtime.path(), 0));
  auto took = std::chrono::steady_clock::now() - begin;
  ::close(fd);
  EXPECT_EQ(second.exit_status, 0);
  EXPECT_EQ(second.out, "forwarded\n");
  EXPECT_GE(took, std::chrono::milliseconds(950));
}

TEST(SingleInstanceProcesses, TooLongSocketPathStopsTheStart) {
  test_support::TempDir runtime, data;
  fs::path deep = fs::path(runtime.path()) / std::string(120, 'd');
  fs::create_directories(deep);
  auto result = test_support::run_process(instance(data.path(), deep.string(), 0));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.out.starts_with("ERROR: create single-instance activation socket: "))
      << result.out;
}

}  // namespace
