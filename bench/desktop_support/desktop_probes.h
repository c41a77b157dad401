// Timing a running desktop from outside: uprobes on functions of its executable and of the Qt
// libraries it maps, read through perf events (the kernel's uprobe event source, no tracefs), and
// its CPU time and resident set from /proc.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop_bench {

// CLOCK_MONOTONIC in nanoseconds, the clock the probes stamp their hits with.
uint64_t monotonic_ns();

// The file offset of the function whose demangled name is `name` in `binary` (its static symbol
// table first, then its dynamic one), or none.
std::optional<uint64_t> function_offset(const std::string& binary, const std::string& name);
// The first function in `binary` whose demangled name contains every one of `parts`.
std::optional<std::pair<std::string, uint64_t>> function_containing(
    const std::string& binary, const std::vector<std::string>& parts);
// The file a running process maps whose name contains `needle` (a library), or empty.
std::string mapped_file(pid_t pid, const std::string& needle);

// Hits of one function's entry or return in one thread, with their times.
class Uprobe {
 public:
  Uprobe(pid_t thread, const std::string& binary, uint64_t offset, bool on_return);
  ~Uprobe();
  Uprobe(const Uprobe&) = delete;
  Uprobe& operator=(const Uprobe&) = delete;
  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }
  // The times of the hits since the last call, oldest first.
  std::vector<uint64_t> take();

 private:
  int fd_ = -1;
  void* ring_ = nullptr;
  size_t ring_size_ = 0;
  std::string error_;
};

// Entry and return of one function: the calls that ended since the last call, as (start, end).
class CallTimer {
 public:
  CallTimer(pid_t thread, const std::string& binary, uint64_t offset);
  bool ok() const { return entry_.ok() && exit_.ok(); }
  std::string error() const { return entry_.error() + exit_.error(); }
  std::vector<std::pair<uint64_t, uint64_t>> take();

 private:
  Uprobe entry_, exit_;
  std::vector<uint64_t> starts_;
};

struct ProcessSample {
  double cpu_seconds = 0;  // on a CPU, every thread, children not included
  double rss_mib = 0, peak_rss_mib = 0;
  uint64_t minor_faults = 0, major_faults = 0;  // every thread's, since the start
  // The UI thread (the main one) alone: its time on a CPU, and how often it was put on one since
  // the start (each wake from its event loop's wait is one).
  double ui_thread_seconds = 0;
  uint64_t ui_thread_runs = 0;
};
std::optional<ProcessSample> sample_process(pid_t pid);

}  // namespace desktop_bench
