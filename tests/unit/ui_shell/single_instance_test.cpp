/*
 * Checks that a start of the program takes a lock file in the data folder and an activation
 * socket, and gives both back when the returned object goes. Starts run through try_start, which
 * yields an error or a variant, and the tests look for the alternative that owns the instance. A
 * listener thread turns connections to the socket into events on the queue handed in. The socket's
 * place follows the environment, so tests that reach it first point XDG_RUNTIME_DIR at a temporary
 * folder.
 */
#include "ui/app/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "env_guard.h"
#include "support/process.h"
#include "support/threads.h"

namespace {

namespace fs = std::filesystem;
namespace si = ui::single_instance;

// The user id is part of the name, so users who share one temporary folder get different sockets.
// For user 1000 the name is kavri-zori-1000.sock.
std::string socket_name() {
  return "kavri-zori-" + std::to_string(getuid()) + ".sock";
}

TEST(ActivationSocketPath, RuntimeFolderWhenAbsoluteElseTemporaryFolder) {
  test_support::TempDir temp;
  struct Case {
    const char* name;
    std::optional<std::string> runtime;
    std::string expected_folder;
  };
  const Case cases[] = {
      {"runtime folder", "/run/user/1000", "/run/user/1000"},
      {"unset", std::nullopt, temp.path()},
      {"empty", "", temp.path()},
      {"relative", "run/user", temp.path()},
  };
  for (const auto& c : cases) {
    EnvGuard env;
    env.set("XDG_RUNTIME_DIR", c.runtime);
    // TMPDIR is set in the first case too, which shows that an absolute runtime folder wins over
    // it.
    env.set("TMPDIR", temp.path());
    EXPECT_EQ(si::activation_socket_path(), fs::path(c.expected_folder) / socket_name()) << c.name;
  }
}

TEST(SingleInstance, OwnsSocketAndLockUntilDropped) {
  test_support::TempDir runtime, data;
  EnvGuard env;
  env.set("XDG_RUNTIME_DIR", runtime.path());
  auto queue = ui::make_event_queue();
  // Neither of the two lower folders exists yet, so the start has to create the whole path before
  // it can put the lock file there.
  fs::path data_dir = fs::path(data.path()) / "nested" / "RarorUvud";
  {
    // The inner block ends the life of this result and of the instance in it. The checks after the
    // block depend on that.
    auto started = si::try_start(data_dir, queue, std::make_shared<ui::ActivationGate>(), {});
    ASSERT_TRUE(started) << started.error().chain();
    // A start can also succeed with another alternative of the variant, so success alone would not
    // prove ownership.
    ASSERT_TRUE(std::holds_alternative<si::SingleInstance>(*started));
    EXPECT_TRUE(fs::exists(data_dir / "desktop-instance.lock"));
    EXPECT_EQ(fs::file_size(data_dir / "desktop-instance.lock"), 0u);
    struct stat st {};
    // lstat looks at the path itself and would not follow a symbolic link. Mode 0600 leaves
    // reading and writing to the owning user.
    ASSERT_EQ(lstat(si::activation_socket_path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The thread names itself once it runs.
    bool named = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!named && std::chrono::steady_clock::now() < deadline) {
      // The name looked for has 15 characters, the most Linux keeps of a thread name beside its
      // closing zero byte.
      named = test_support::threads_named("kavri-zori-inst") > 0;
      if (!named) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(named) << "the listener thread carries its name, cut to 15 bytes";
  }
  EXPECT_FALSE(fs::exists(si::activation_socket_path()));
  // The lock is free again.
  auto again = si::try_start(data_dir, queue, std::make_shared<ui::ActivationGate>(), {});
  ASSERT_TRUE(again);
  EXPECT_TRUE(std::holds_alternative<si::SingleInstance>(*again));
}

TEST(SingleInstance, AnyConnectionIsOneActivation) {
  test_support::TempDir runtime, data;
  EnvGuard env;
  env.set("XDG_RUNTIME_DIR", runtime.path());
  auto queue = ui::make_event_queue();
  auto started = si::try_start(data.path(), queue, std::make_shared<ui::ActivationGate>(), {});
  ASSERT_TRUE(started && std::holds_alternative<si::SingleInstance>(*started));
  // The second connection closes without sending a byte and must still count, because the
  // connection is the message and not its content.
  for (const char* bytes : {"anything", ""}) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = si::activation_socket_path();
    // One byte more than the path's length is copied to take the closing zero along.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(write(fd, bytes, strlen(bytes)), ssize_t(strlen(bytes)));
    close(fd);
  }
  std::vector<ui::UiEvent> events;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The listener works on its own thread, so the two events may come out of different drains. They
  // are gathered until both are there or five seconds have passed.
  while (events.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    for (auto& event : ui::drain_events(*queue)) events.push_back(std::move(event));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(events.size(), 2u);
  for (const auto& event : events) EXPECT_EQ(event.kind(), 1u);
}

TEST(SingleInstance, StaleSocketFileDoesNotBlockTheStart) {
  test_support::TempDir runtime, data;
  EnvGuard env;
  env.set("XDG_RUNTIME_DIR", runtime.path());
  // An ordinary file now stands where the socket belongs. bind refuses a path that already exists,
  // so the start can succeed only if this file is removed first.
  std::ofstream(si::activation_socket_path()) << "left behind";
  auto started = si::try_start(data.path(), ui::make_event_queue(),
                               std::make_shared<ui::ActivationGate>(), {});
  ASSERT_TRUE(started) << started.error().chain();
  EXPECT_TRUE(std::holds_alternative<si::SingleInstance>(*started));
}

TEST(SingleInstance, TooLongSocketPathFailsToStart) {
  test_support::TempDir runtime, data;
  // A folder name of 120 characters is longer than the 108 bytes Linux has for a socket path, yet
  // short enough for a single file name, so the folder itself can be created.
  fs::path deep = fs::path(runtime.path()) / std::string(120, 'd');
  fs::create_directories(deep);
  EnvGuard env;
  env.set("XDG_RUNTIME_DIR", deep.string());
  auto started = si::try_start(data.path(), ui::make_event_queue(),
                               std::make_shared<ui::ActivationGate>(), {});
  ASSERT_FALSE(started);
  // The chain opens with the step that failed. Comparing just this beginning leaves the wording of
  // the cause after the colon free.
  EXPECT_TRUE(started.error().chain().starts_with("create single-instance activation socket: "))
      << started.error().chain();
  // The lock was given back with the failure.
  env.set("XDG_RUNTIME_DIR", runtime.path());
  // This start uses the same data folder as the failed one, so it could not become the owner if
  // the lock were still held.
  auto retried = si::try_start(data.path(), ui::make_event_queue(),
                               std::make_shared<ui::ActivationGate>(), {});
  ASSERT_TRUE(retried);
  EXPECT_TRUE(std::holds_alternative<si::SingleInstance>(*retried));
}

TEST(SingleInstance, UncreatableDataFolderIsAnError) {
  test_support::TempDir data;
  fs::path file = fs::path(data.path()) / "file";
  // A regular file in the place of a parent folder makes creating a folder below it fail for root
  // as well, which missing write permission would not.
  std::ofstream(file) << "x";
  auto started = si::try_start(file / "RarorUvud", ui::make_event_queue(),
                               std::make_shared<ui::ActivationGate>(), {});
  ASSERT_FALSE(started);
  EXPECT_TRUE(
      started.error().chain().starts_with("create application data directory for instance lock: "))
      << started.error().chain();
}

}  // namespace
