// The lifecycle log of the desktop application: one line per start-up, window, tray and shutdown
// decision and per crash, in "logs/kavri-zori-ui-lifecycle.log" of the data folder.
#pragma once

#include <atomic>
#include <filesystem>
#include <span>
#include <string_view>

namespace ui {

// A path that can be set once; later attempts keep the first value. It lives in the object itself
// and reading it takes no lock, so a crash handler or a thread still logging while the process
// exits may read it.
class SetOncePath {
 public:
  SetOncePath() = default;
  SetOncePath(const SetOncePath&) = delete;
  SetOncePath& operator=(const SetOncePath&) = delete;

  // False when a path was set before, or for a path longer than the system's path limit.
  bool set(const std::filesystem::path& path);
  // nullptr until set.
  const char* get() const {
    return state_.load(std::memory_order_acquire) == kSet ? value_ : nullptr;
  }

 private:
  static constexpr int kUnset = 0, kWriting = 1, kSet = 2;
  std::atomic<int> state_{kUnset};
  char value_[4096] = {};
};

// Until it is set, lifecycle messages are dropped.
inline SetOncePath UI_LIFECYCLE_LOG;

// "logs/kavri-zori-ui-lifecycle.log" inside the data folder.
std::filesystem::path lifecycle_log_file(const std::filesystem::path& data_dir);

// Appends one line to the file at UI_LIFECYCLE_LOG; never fails.
void ui_lifecycle_log(std::string_view message);

// Appends the line of the message made of `parts` to the file at `path` with one write, opening
// and closing the file each time so that the lines of a crashing process are already on disk.
// Allocates nothing.
void append_lifecycle_line(const char* path, std::span<const std::string_view> parts);

// Logs every crash (an uncaught exception or a fatal signal) as one "panic: " line before the
// process ends as it would have without the hook.
void initialize_ui_lifecycle_log();

}  // namespace ui
