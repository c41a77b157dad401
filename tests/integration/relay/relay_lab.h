// Shared by the relay tests: a certificate for the test relay (made with the openssl tool) and the
// kavri-relay child process, on loopback or inside a network namespace.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/netns.h"
#include "support/process.h"

namespace relay_test {

using namespace std::chrono_literals;

// A self-signed certificate valid for the given IP addresses; false when openssl is missing.
inline bool make_certificate(const test_support::TempDir& dir,
                             const std::vector<std::string>& ips) {
  std::string san;
  for (const auto& ip : ips) san += (san.empty() ? "IP:" : ",IP:") + ip;
  std::string out = netns::sh(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=relay "
      "-addext subjectAltName=" +
      san + " -days 2 -keyout " + (dir / "key.pem") + " -out " + (dir / "cert.pem") +
      " 2>&1 && echo made");
  return out.find("made") != std::string::npos;
}

// kavri-relay, optionally inside a network namespace; `url` is set once it listens.
struct Relay {
  std::unique_ptr<test_support::Child> child;
  std::string url;

  Relay(const test_support::TempDir& dir, const std::string& listen, const std::string& ns = "") {
    test_support::ProcessSpec spec;
    spec.program = std::string(KAVRI_TEST_BINARY_DIR) + "/kavri-relay";
    spec.args = {"--listen", listen, "--cert", dir / "cert.pem", "--key", dir / "key.pem"};
    child = std::make_unique<test_support::Child>(ns.empty() ? spec : netns::inside(ns, spec));
    if (!child->wait_for_output(" (TLS)", 20s)) return;
    // "kavri-relay listening on 127.0.0.1:PORT (TLS), ..."
    const std::string& out = child->out();
    size_t at = out.find("listening on ") + 13;
    url = "https://" + out.substr(at, out.find(' ', at) - at) + "/";
  }
};

}  // namespace relay_test
