// The threads of this process by name, for tests that check that a thread was joined or let go.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <thread>

namespace test_support {

inline std::map<std::string, std::string> one_thread_listing() {
  std::map<std::string, std::string> threads;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    threads.emplace(task.path().filename().string(), std::move(name));
  }
  return threads;
}

// The threads of this process, id to name. One listing of /proc/self/task ends early when the
// thread it is passing ends meanwhile, and every thread after that one is missing: so it is
// listed again until two listings agree.
inline std::map<std::string, std::string> threads_by_id() {
  auto threads = one_thread_listing();
  for (int i = 0; i < 100; ++i) {
    auto again = one_thread_listing();
    if (again == threads) break;
    threads = std::move(again);
  }
  return threads;
}

// How many threads of this process carry `name` (cut to the 15 bytes the kernel keeps). Counting
// by name, not every thread, leaves out runtime or sanitizer threads that start at any moment.
inline size_t threads_named(std::string_view name) {
  const std::string_view kept = name.substr(0, 15);
  size_t n = 0;
  for (const auto& [id, seen] : threads_by_id()) {
    if (seen == kept) ++n;
  }
  return n;
}

// Whether no thread carries `name` within `limit`. A joined thread can still be listed for a
// moment: its join returns once the exiting thread has cleared its id, before the kernel has taken
// it out of /proc/self/task. A thread really left behind stays listed for good.
inline bool no_thread_named_within(std::string_view name,
                                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (threads_named(name) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace test_support
