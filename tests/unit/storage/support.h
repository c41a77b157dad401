// Support for the storage tests: a fresh folder under /tmp per test, file helpers, a scoped HOME
// and a way to run an awaited operation to its end.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/process.h"
#include "util/asio.h"

namespace storage_test {

inline constexpr uint64_t MiB = uint64_t{1} << 20;

class TempDir {
 public:
  TempDir() = default;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& child) const { return path_ / child; }

 private:
  test_support::TempDir dir_;
  // The resolved form, as the allocation hands out roots.
  std::filesystem::path path_ = std::filesystem::canonical(dir_.path());
};

inline void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets (or, with none, unsets) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Points HOME at a folder for the life of the object, with XDG_DATA_HOME unset, so message
// storage stays inside the test.
class ScopedHome {
 public:
  explicit ScopedHome(const std::filesystem::path& home)
      : home_("HOME", home.string()), data_home_("XDG_DATA_HOME", std::nullopt) {}

 private:
  ScopedEnv home_;
  ScopedEnv data_home_;
};

// Runs `task` on an io_context of the calling thread until it ends; the blocking work it awaits
// still goes to the runtime's blocking pool.
template <typename T>
T run_here(asio::awaitable<T> task) {
  asio::io_context io;
  auto future = asio::co_spawn(io, std::move(task), asio::use_future);
  io.run();
  return future.get();
}

}  // namespace storage_test
