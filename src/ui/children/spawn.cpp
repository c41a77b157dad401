#include "ui/children/spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <set>

extern char** environ;

namespace ui {
namespace {

// Everything the child needs, ready before the fork.
struct ExecPlan {
  std::vector<std::string> argv_store;
  std::vector<std::string> env_store;
  std::vector<char*> argv;
  std::vector<char*> envp;
  const char* program = nullptr;
  int program_fd = -1;
  const char* working_dir = nullptr;
  bool die_with_parent = true;
  pid_t parent = -1;
  int in = -1, out = -1, err = -1;
  int report = -1;  // the write end of the exec-failure pipe (close-on-exec)
};

void build_arrays(const SpawnRequest& request, ExecPlan& plan) {
  plan.argv_store.push_back(request.program);
  plan.argv_store.insert(plan.argv_store.end(), request.args.begin(), request.args.end());
  std::set<std::string> replaced;
  for (const auto& [name, value] : request.environment) replaced.insert(name);
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry = *e;
    if (!replaced.count(std::string(entry.substr(0, entry.find('='))))) {
      plan.env_store.emplace_back(entry);
    }
  }
  for (const auto& [name, value] : request.environment)
    plan.env_store.push_back(name + "=" + value);
  for (auto& s : plan.argv_store) plan.argv.push_back(s.data());
  plan.argv.push_back(nullptr);
  for (auto& s : plan.env_store) plan.envp.push_back(s.data());
  plan.envp.push_back(nullptr);
  plan.program = plan.argv_store[0].c_str();
  plan.program_fd = request.program_fd;
  plan.working_dir = request.working_dir.empty() ? nullptr : request.working_dir.c_str();
  plan.die_with_parent = request.die_with_parent;
}

[[noreturn]] void fail_in_child(int report, int error) {
  ssize_t ignored = ::write(report, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// Runs in the forked child: async-signal-safe calls only.
[[noreturn]] void exec_in_child(const ExecPlan& plan) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (plan.die_with_parent) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail_in_child(plan.report, errno);
    // The parent may have died between fork and prctl; then no signal would ever come.
    if (getppid() != plan.parent) _exit(127);
  }
  if (dup2(plan.in, 0) < 0 || dup2(plan.out, 1) < 0 || dup2(plan.err, 2) < 0) {
    fail_in_child(plan.report, errno);
  }
  if (plan.working_dir && chdir(plan.working_dir) != 0) fail_in_child(plan.report, errno);
  // Descriptors other threads opened without close-on-exec must not leak into the engine; the
  // failure pipe must stay open until exec, so everything is marked rather than closed.
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    long limit = sysconf(_SC_OPEN_MAX);
    if (limit < 0 || limit > INT_MAX) limit = 65536;
    for (int fd = 3; fd < int(limit); ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  if (plan.program_fd >= 0)
    execveat(plan.program_fd, "", plan.argv.data(), plan.envp.data(), AT_EMPTY_PATH);
  else
    execve(plan.program, plan.argv.data(), plan.envp.data());
  fail_in_child(plan.report, errno);
}

struct Pipe {
  UniqueFd read, write;
};

util::Result<Pipe> make_pipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return util::fail(util::Error::last_os_error());
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

util::Result<UniqueFd> open_null() {
  int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (fd < 0) return util::fail(util::Error::last_os_error());
  return UniqueFd(fd);
}

// The child's errno from the failure pipe, or 0 once exec closed it.
int read_exec_failure(const UniqueFd& report) {
  int error = 0;
  for (;;) {
    ssize_t n = ::read(report.get(), &error, sizeof error);
    if (n < 0 && errno == EINTR) continue;
    return n == ssize_t(sizeof error) ? error : 0;
  }
}

void wait_for(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

util::Result<SpawnedChild> spawn(const SpawnRequest& request, bool detached) {
  ExecPlan plan;
  build_arrays(request, plan);
  auto null = open_null();
  if (!null) return util::fail(null.error());
  std::optional<Pipe> in, out, err;
  auto report = make_pipe();
  if (!report) return util::fail(report.error());
  if (request.pipe_stdin) {
    auto p = make_pipe();
    if (!p) return util::fail(p.error());
    in = std::move(*p);
  }
  if (request.pipe_output) {
    auto o = make_pipe();
    if (!o) return util::fail(o.error());
    auto e = make_pipe();
    if (!e) return util::fail(e.error());
    out = std::move(*o);
    err = std::move(*e);
  }
  plan.in = in ? in->read.get() : null->get();
  plan.out = out ? out->write.get() : null->get();
  plan.err = err ? err->write.get() : null->get();
  plan.report = report->write.get();
  plan.parent = getpid();

  pid_t pid = fork();
  if (pid < 0) return util::fail(util::Error::last_os_error());
  if (pid == 0) {
    if (!detached) exec_in_child(plan);
    // The middle process: a new session, the real child, and gone, so that the child is adopted
    // by the system and never waits on this process.
    setsid();
    pid_t grandchild = fork();
    if (grandchild < 0) fail_in_child(plan.report, errno);
    if (grandchild == 0) exec_in_child(plan);
    _exit(0);
  }
  report->write.reset();
  int error = read_exec_failure(report->read);
  if (detached) wait_for(pid);
  if (error != 0) {
    if (!detached) wait_for(pid);
    return util::fail(util::Error::from_errno(error));
  }
  SpawnedChild child;
  child.pid = detached ? -1 : pid;
  if (in) child.stdin_fd = std::move(in->write);
  if (out) child.stdout_fd = std::move(out->read);
  if (err) child.stderr_fd = std::move(err->read);
  return child;
}

}  // namespace

util::Result<SpawnedChild> spawn_child(const SpawnRequest& request) {
  return spawn(request, false);
}

util::Result<SpawnedChild> spawn_detached(const SpawnRequest& request) {
  return spawn(request, true);
}

}  // namespace ui
