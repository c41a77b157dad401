// Shared by the relay tests: a certificate for the test relay (made with the openssl tool) and the
// kavri-relay child process.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"

namespace relay_test {

using namespace std::chrono_literals;

inline std::string sh(const std::string& command) {
  test_support::ProcessSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", command};
  spec.timeout = std::chrono::milliseconds(20000);
  auto r = test_support::run_process(spec);
  return r.exit_status == 0 ? r.out : "ERROR: " + r.out + r.err;
}

// A self-signed certificate valid for the given IP addresses; false when openssl is missing.
inline bool make_certificate(const test_support::TempDir& dir,
                             const std::vector<std::string>& ips) {
  std::string san;
  for (const auto& ip : ips) san += (san.empty() ? "IP:" : ",IP:") + ip;
  std::string out =
      sh("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=relay "
         "-addext subjectAltName=" +
         san + " -days 2 -keyout " + (dir / "key.pem") + " -out " + (dir / "cert.pem") +
         " 2>&1 && echo made");
  return out.find("made") != std::string::npos;
}

// kavri-relay, optionally inside a network namespace; `url` is set once it listens.
struct Relay {
  std::unique_ptr<test_support::Child> child;
  std::string url;

  Relay(const test_support::TempDir& dir, const std::string& listen,
        const std::string& netns = "") {
    test_support::ProcessSpec spec;
    std::vector<std::string> args = {std::string(KAVRI_TEST_BINARY_DIR) + "/kavri-relay",
                                     "--listen",
                                     listen,
                                     "--cert",
                                     dir / "cert.pem",
                                     "--key",
                                     dir / "key.pem"};
    if (netns.empty()) {
      spec.program = args[0];
      spec.args.assign(args.begin() + 1, args.end());
    } else {
      spec.program = "/usr/sbin/ip";
      spec.args = {"netns", "exec", netns};
      spec.args.insert(spec.args.end(), args.begin(), args.end());
    }
    child = std::make_unique<test_support::Child>(spec);
    if (!child->wait_for_output(" (TLS)", 20s)) return;
    // "kavri-relay listening on 127.0.0.1:PORT (TLS), ..."
    const std::string& out = child->out();
    size_t at = out.find("listening on ") + 13;
    url = "https://" + out.substr(at, out.find(' ', at) - at) + "/";
  }
};

}  // namespace relay_test
