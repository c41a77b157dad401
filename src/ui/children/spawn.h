// Starting a program as a child process by fork and exec, with every decision the parent may not
// leave to chance made before the fork: the argument and environment arrays are built first, and
// the child runs only async-signal-safe calls until exec.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "fs/file_handle.h"
#include "util/error.h"

namespace ui {

using engine::storage::UniqueFd;

struct SpawnRequest {
  std::string program;  // the file run, and the child's argv[0]
  // When set, the open file run instead of `program`, which then only names it in argv[0].
  int program_fd = -1;
  std::vector<std::string> args;  // after the program name
  // Added to the inherited environment; a name given here replaces the inherited value.
  std::vector<std::pair<std::string, std::string>> environment;
  std::string working_dir;  // empty: the parent's
  bool pipe_stdin = false;  // else /dev/null
  bool pipe_output = true;  // else standard output and error go to /dev/null
  // The child gets SIGKILL when the forking thread ends, and does not start at all when the
  // parent is already gone.
  bool die_with_parent = true;
};

struct SpawnedChild {
  pid_t pid = -1;
  UniqueFd stdin_fd;  // invalid unless piped
  UniqueFd stdout_fd;
  UniqueFd stderr_fd;
};

// Starts the child and waits only until it has called exec (or failed to); an exec failure, a
// missing working folder included, is the error.
util::Result<SpawnedChild> spawn_child(const SpawnRequest& request);

// Starts the child in a session of its own, reparented away from this process so that it outlives
// it; the result carries no pid (there is nothing to reap).
util::Result<SpawnedChild> spawn_detached(const SpawnRequest& request);

}  // namespace ui
