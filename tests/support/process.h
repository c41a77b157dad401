// Runs the real executable (or any program) as a child process for integration tests: arguments,
// extra environment, standard input, captured output and exit status, with a time limit.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

struct ProcessResult {
  int exit_status = -1;  // -1 when killed by a signal or the time limit
  bool timed_out = false;
  std::string out;
  std::string err;
};

struct ProcessSpec {
  std::string program;
  std::vector<std::string> args;
  // nullopt removes the variable. Engines never ask the machine's real gateway for a port
  // mapping unless a test turns it on.
  std::map<std::string, std::optional<std::string>> env{{"KAVRI_PORT_MAPPING", "off"}};
  std::optional<std::string> stdin_text{};  // none: standard input is /dev/null
  std::string cwd{};
  std::chrono::milliseconds timeout{30000};
};

// A running child with pipes on its three standard streams.
class Child {
 public:
  explicit Child(const ProcessSpec& spec) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!spec.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, spec.cwd.c_str());
    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e) {
      std::string kv = *e;
      std::string key = kv.substr(0, kv.find('='));
      if (!spec.env.count(key)) env_store.push_back(kv);
    }
    for (const auto& [k, v] : spec.env) {
      if (v) env_store.push_back(k + "=" + *v);
    }
    std::vector<char*> envp, argv;
    for (auto& s : env_store) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = spec.args;
    args.insert(args.begin(), spec.program);
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, spec.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (rc != 0) throw std::runtime_error(std::string("spawn failed: ") + std::strerror(rc));
    stdin_fd_ = in[1];
    stdout_fd_ = out[0];
    stderr_fd_ = err[0];
    fcntl(stdout_fd_, F_SETFL, O_NONBLOCK);
    fcntl(stderr_fd_, F_SETFL, O_NONBLOCK);
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close_stdin();
    if (stdout_fd_ >= 0) close(stdout_fd_);
    if (stderr_fd_ >= 0) close(stderr_fd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  void write_stdin(const std::string& text) {
    std::string_view rest = text;
    while (!rest.empty()) {
      ssize_t n = write(stdin_fd_, rest.data(), rest.size());
      if (n <= 0) return;
      rest.remove_prefix(size_t(n));
    }
  }
  void close_stdin() {
    if (stdin_fd_ >= 0) close(stdin_fd_);
    stdin_fd_ = -1;
  }

  // Reads what is available into the buffers, waiting at most `wait`.
  void pump(std::chrono::milliseconds wait) {
    pollfd fds[2] = {{stdout_fd_, POLLIN, 0}, {stderr_fd_, POLLIN, 0}};
    if (poll(fds, 2, int(wait.count())) <= 0) return;
    drain(stdout_fd_, out_);
    drain(stderr_fd_, err_);
  }

  // Waits until standard output holds `needle`; false on time-out or exit without it.
  bool wait_for_output(const std::string& needle, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out_.find(needle) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      pump(std::chrono::milliseconds(50));
      if (exited()) {
        pump(std::chrono::milliseconds(0));
        return out_.find(needle) != std::string::npos;
      }
    }
    return true;
  }

  bool exited() {
    if (reaped_) return true;
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) set_status(status);
    return reaped_;
  }

  ProcessResult wait(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    ProcessResult result;
    while (!exited()) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        result.timed_out = true;
        break;
      }
      pump(std::chrono::milliseconds(20));
    }
    // Collect what is left in the pipes (a grandchild could hold them open, so do not block).
    for (int i = 0; i < 5; ++i) pump(std::chrono::milliseconds(10));
    result.exit_status = result.timed_out ? -1 : exit_status_;
    result.out = out_;
    result.err = err_;
    return result;
  }

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  static void drain(int fd, std::string& buffer) {
    char buf[65536];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return;
      buffer.append(buf, size_t(n));
    }
  }
  void set_status(int status) {
    reaped_ = true;
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int exit_status_ = -1;
  int stdin_fd_ = -1, stdout_fd_ = -1, stderr_fd_ = -1;
  std::string out_, err_;
};

inline ProcessResult run_process(const ProcessSpec& spec) {
  Child child(spec);
  if (spec.stdin_text) child.write_stdin(*spec.stdin_text);
  child.close_stdin();
  return child.wait(spec.timeout);
}

// The arguments of a running process as /proc shows them, its program first. A child just
// started may still be this program (forked, not yet exec'd) or in the middle of its exec, where
// /proc shows no arguments at all: that is waited out, for up to ten seconds.
inline std::vector<std::string> process_arguments(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  const auto own = std::filesystem::read_symlink("/proc/self/exe", ec);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::ifstream in(proc + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
    const bool started = !args.empty() && std::filesystem::read_symlink(proc + "/exe", ec) != own;
    if (started || std::chrono::steady_clock::now() >= deadline) return args;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The engine executable built with the tests.
inline ProcessSpec engine(std::vector<std::string> args) {
  ProcessSpec spec;
  spec.program = KAVRI_BINARY;
  spec.args = std::move(args);
  return spec;
}

// The engine talks to the rendezvous service at `url` only: no saved route, no identity token.
inline void use_rendezvous_only(ProcessSpec& spec, const std::string& url) {
  spec.env["KAVRI_RENDEZVOUS_URL"] = url;
  spec.env["KAVRI_SERVICE_ROUTE_FILE"] = std::nullopt;
  spec.env["KAVRI_IDENTITY_TOKEN"] = std::nullopt;
  spec.env["KAVRI_IDENTITY_TOKEN_IPC"] = std::nullopt;
}

// A fresh temporary directory, removed with the object.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/kavri-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace test_support
