// Built-in host names of the program, redirected for a test: a hosts file that maps each name to a
// loopback address, a CA made at test time with a server certificate for all the names, and the
// way to run programs and servers where those stand in for the system's own. Programs run in a
// network namespace the test made and in a mount namespace of their own, in which the hosts file
// and the CA are bound over /etc/hosts and the system CA bundle; servers listen on port 443 of the
// mapped addresses inside the same network namespace. Nothing outside the namespaces changes.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_update.h"
#include "support/process.h"

namespace host_redirect {

// Where libcurl (OpenSSL) finds its trust anchors on this system.
inline constexpr const char* kSystemCaBundle = "/etc/ssl/certs/ca-certificates.crt";
inline constexpr const char* kSystemHosts = "/etc/hosts";

struct Host {
  std::string name;
  std::string address;  // a loopback address such as 127.0.0.2
};

class HostRedirect {
 public:
  explicit HostRedirect(std::vector<Host> hosts) : hosts_(std::move(hosts)) {
    std::vector<std::string> names;
    for (const auto& host : hosts_) names.push_back(host.name);
    certificates_ = fakes::TestCertificates::create(directory_.path(), names);
    std::ofstream file(hosts_file());
    file << "127.0.0.1 localhost\n::1 localhost ip6-localhost ip6-loopback\n";
    for (const auto& host : hosts_) file << host.address << " " << host.name << "\n";
  }

  const std::vector<Host>& hosts() const { return hosts_; }
  // The address a name is mapped to.
  std::string address(const std::string& name) const {
    for (const auto& host : hosts_)
      if (host.name == name) return host.address;
    throw std::invalid_argument("not a redirected host: " + name);
  }
  const fakes::TestCertificates& certificates() const { return certificates_; }
  std::string hosts_file() const { return directory_ / "hosts"; }

  // Shell commands joined by "&&" that bind the hosts file and the test CA over the system's
  // files; run them in a mount namespace of their own (`ip netns exec` makes one).
  std::string bind_commands() const {
    return "mount --bind " + quoted(hosts_file()) + " " + kSystemHosts + " && mount --bind " +
           quoted(certificates_.ca_file) + " " + kSystemCaBundle;
  }

  // `spec` run inside network namespace `ns`, with the files bound in its mount namespace.
  test_support::ProcessSpec inside(const std::string& ns, test_support::ProcessSpec spec) const {
    std::vector<std::string> args = {
        "netns",     "exec", ns, "/bin/sh", "-c", bind_commands() + " && exec \"$0\" \"$@\"",
        spec.program};
    args.insert(args.end(), spec.args.begin(), spec.args.end());
    spec.program = "/usr/sbin/ip";
    spec.args = std::move(args);
    return spec;
  }

  static std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }

 private:
  std::vector<Host> hosts_;
  test_support::TempDir directory_;
  fakes::TestCertificates certificates_;
};

// Runs `work` on a thread of its own that has entered network namespace `ns` (made with `ip netns
// add`): the sockets it opens belong to that namespace, so a server made there listens inside it
// for the rest of its life. Rethrows what `work` throws.
inline void in_network_namespace(const std::string& ns, const std::function<void()>& work) {
  std::exception_ptr failure;
  std::thread([&] {
    try {
      int fd = ::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) throw std::runtime_error("no network namespace " + ns);
      int entered = ::setns(fd, CLONE_NEWNET);
      ::close(fd);
      if (entered != 0) throw std::runtime_error("could not enter network namespace " + ns);
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }).join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace host_redirect
