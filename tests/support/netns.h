// Network namespace labs for integration tests: shell commands with their failure text, a set of
// namespaces with names unique to this test process that is torn down on every exit path, veth
// links between them and programs started inside one. No packet of such a lab reaches the
// machine's own network.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/process.h"

namespace netns {

inline std::string sh(const std::string& command,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(20000)) {
  test_support::ProcessSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", command};
  spec.timeout = timeout;
  auto r = test_support::run_process(spec);
  return r.exit_status == 0 ? r.out : "ERROR: " + r.out + r.err;
}

// Runs `command`; on failure `why` says what failed.
inline bool ok(const std::string& command, std::string& why) {
  auto out = sh(command + " 2>&1 && echo yes");
  if (out.size() >= 4 && out.compare(out.size() - 4, 4, "yes\n") == 0) return true;
  why = command + ": " + out;
  return false;
}

// Why namespaces with the given tools (commands looked up on PATH) cannot be made here, or empty.
inline std::string impossible(const std::vector<std::string>& tools) {
  std::string why;
  if (geteuid() != 0) return "needs root to create network namespaces";
  if (!ok("ip netns list", why)) return "ip netns is unavailable: " + why;
  for (const auto& tool : tools) {
    if (!ok("command -v " + tool, why)) return tool + " is not installed";
  }
  return "";
}

// A short tag unique among the labs alive on this machine: this process and a counter, so that
// test processes running at once, and several labs of one process, never share a name.
inline std::string unique_tag() {
  static int counter = 0;
  return std::to_string(getpid() % 100000) + std::to_string(counter++ % 10);
}

// Namespaces made by one lab, deleted (with their veth ends) when it goes.
class Namespaces {
 public:
  Namespaces() = default;
  Namespaces(const Namespaces&) = delete;
  Namespaces& operator=(const Namespaces&) = delete;
  ~Namespaces() { remove(); }

  // Deletes every namespace made so far, last first. A holder that is never destroyed (a test
  // program's global environment) calls it when it is done, or the names outlive the program.
  void remove() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) sh("ip netns del " + *it + " 2>&1");
    made_.clear();
  }

  // The first failure of the calls below.
  const std::string& failure() const { return failure_; }

  bool run(const std::string& command) { return ok(command, failure_); }
  // A command inside namespace `ns`.
  bool run_in(const std::string& ns, const std::string& command) {
    return run("ip netns exec " + ns + " " + command);
  }

  // Creates `name` with its loopback up; false when it cannot be made.
  bool add(const std::string& name) {
    if (std::find(made_.begin(), made_.end(), name) != made_.end()) return true;
    if (!run("ip netns add " + name)) return false;
    made_.push_back(name);
    return run("ip -n " + name + " link set lo up");
  }

  // A veth pair from `a` (interface `a_if`, address `a_addr` as in 10.0.0.1/24) to `b`; both
  // namespaces are made when they do not exist yet.
  bool link(const std::string& a, const std::string& a_if, const std::string& a_addr,
            const std::string& b, const std::string& b_if, const std::string& b_addr) {
    return add(a) && add(b) &&
           run("ip link add " + a_if + " netns " + a + " type veth peer name " + b_if + " netns " +
               b) &&
           run("ip -n " + a + " addr add " + a_addr + " dev " + a_if) &&
           run("ip -n " + a + " link set " + a_if + " up") &&
           run("ip -n " + b + " addr add " + b_addr + " dev " + b_if) &&
           run("ip -n " + b + " link set " + b_if + " up");
  }

  bool default_route(const std::string& ns, const std::string& via) {
    return run("ip -n " + ns + " route add default via " + via);
  }
  bool forwarding(const std::string& ns) { return run_in(ns, "sysctl -qw net.ipv4.ip_forward=1"); }

 private:
  std::vector<std::string> made_;
  std::string failure_;
};

// `spec` run inside namespace `ns`.
inline test_support::ProcessSpec inside(const std::string& ns, test_support::ProcessSpec spec) {
  spec.args.insert(spec.args.begin(), {"netns", "exec", ns, spec.program});
  spec.program = "/usr/sbin/ip";
  return spec;
}

}  // namespace netns
