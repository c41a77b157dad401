// One running engine child as the desktop tracks it, and the few operations on it that never
// block the UI thread: asking whether it ended, killing it, writing a command line to it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/children/spawn.h"
#include "ui/events/event_queue.h"
#include "util/thread_group.h"

namespace ui {

// A child's process id and, once it was reaped, its wait status. Destroying a handle whose child
// has ended reaps it, so dropped children leave no zombie behind.
class ChildProcess {
 public:
  ChildProcess() = default;
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // The exit code, or -1 when a signal ended the child; none while it runs (or when its status
  // cannot be read). Never blocks.
  std::optional<int> try_exit_code();
  // SIGKILL, unless the child is known to have ended already; false when the kill failed.
  bool kill();
  // Blocks until the child has ended (meant for one just killed) and returns its exit code as
  // try_exit_code does; none when its status cannot be read.
  std::optional<int> wait();
  // The wait status once the child was reaped.
  std::optional<int> wait_status() const { return wait_status_; }

 private:
  std::optional<int> reap(int waitpid_options);

  pid_t pid_ = -1;
  std::optional<int> wait_status_;
};

struct ManagedProcess {
  ChildProcess child;
  // The writing end of the child's standard input while it is open; resetting it closes the pipe.
  std::optional<UniqueFd> stdin;
  // Set while a sender plan is still being written to the input by its own thread; no other
  // line may go in between.
  std::shared_ptr<std::atomic<bool>> plan_in_flight;
};

using ProcessMap = std::map<std::string, ManagedProcess>;

// How a child ended, for the logs: "exit status 1" or "signal 9 (SIGKILL)".
std::string exit_description(int wait_status);

// The text before the first ":", or the whole key.
std::string_view process_kind(std::string_view key);

// Writes the whole line in one write; false when the input is closed or the write failed (a child
// that already exited makes it fail instead of raising SIGPIPE in the desktop).
bool write_child_input(ManagedProcess& process, std::string_view line);

// Hands a sender plan (up to 100,000 items) to a thread of `writers` that writes it whole, so a
// child that reads slowly never holds up the UI thread. A write that fails there arrives as the
// child's failure event with `failure` as its details. False when the input is closed or no
// thread could start; nothing was written then.
bool start_plan_write(util::ThreadGroup& writers, ManagedProcess& process, std::string plan,
                      const std::string& key, const EventQueueHandle& events, std::string failure);

struct ChildExit {
  std::string key;
  int code = -1;  // -1: ended by a signal
};

// Every child of the map that has ended, in key order; the entries stay in the map.
std::vector<ChildExit> poll_ended_children(ProcessMap& processes);

}  // namespace ui
