// The engine's own port mapping against miniupnpd: a real `recv` behind the gateway maps its UDP
// port by one protocol at a time, prints the mapped address in its ticket, renews the mapping,
// receives a file sent from the WAN side through it, and removes it when it exits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "core/ticket.h"
#include "integration/port_mapping/gateway_lab.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Child;
using test_support::TempDir;

// The mapping holder's changes and the failed attempts, in the order the log has them.
enum class Mapped { Some, None, Failed };
std::vector<Mapped> mapping_events(const std::string& log) {
  std::vector<Mapped> events;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("new port mapping Some(") != std::string::npos) events.push_back(Mapped::Some);
    if (line.find("new port mapping None") != std::string::npos) events.push_back(Mapped::None);
    if (line.find("failed to get a port mapping") != std::string::npos)
      events.push_back(Mapped::Failed);
  }
  return events;
}

// A renewal that succeeded: a mapping installed while the one before it was still held.
bool renewed(const std::vector<Mapped>& events) {
  std::optional<Mapped> held;
  for (Mapped event : events) {
    if (event == Mapped::Failed) continue;
    if (event == Mapped::Some && held == Mapped::Some) return true;
    held = event;
  }
  return false;
}

// Whether every drop of the mapping follows a failed attempt: a failed renewal keeps the mapping
// until it expires, so nothing else may drop it.
bool drops_follow_failures(const std::vector<Mapped>& events) {
  bool failed_since_change = false;
  for (Mapped event : events) {
    if (event == Mapped::Failed) {
      failed_since_change = true;
      continue;
    }
    if (event == Mapped::None && !failed_since_change) return false;
    failed_since_change = false;
  }
  return true;
}

// The first ticket line of the output.
std::string ticket_of(const std::string& out) {
  size_t at = out.find("\nkn1.");
  if (at == std::string::npos) return "";
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// The ticket's addresses on the gateway's WAN side.
std::vector<std::string> wan_addresses(const std::string& ticket) {
  std::vector<std::string> found;
  auto addr = engine::decode_ticket(ticket);
  if (!addr) return found;
  for (const auto& a : addr->addrs) {
    const auto* ip = a.ip_addr();
    if (ip && ip->address().to_string() == gateway_lab::kWanAddress) {
      found.push_back(p2p::to_string(*ip));
    }
  }
  return found;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(PortMappingEngine, RecvMapsRenewsReceivesThroughTheMappingAndRemovesIt) {
  if (auto why = gateway_lab::impossible(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    std::string name;
    std::string protocols;   // KAVRI_PORT_MAPPING of the receiver
    std::string mapping_by;  // the debug form of the granted mapping
  } cases[] = {
      {"UPnP", "upnp", "Upnp(Mapping"},
      {"PCP", "pcp", "Pcp(Mapping"},
      {"NAT-PMP", "nat-pmp", "NatPmp(Mapping"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gateway_lab::Lab lab(true, true);
    ASSERT_TRUE(lab.ready()) << lab.failure();
    TempDir dir;
    fs::path out = fs::path(dir.path()) / "out";
    fs::create_directories(out);
    std::ofstream(dir / "hello.txt") << "through the gateway\n";

    auto recv_spec = test_support::engine({"recv", "--out", out.string()});
    recv_spec.env["HOME"] = dir.path();
    recv_spec.env["KAVRI_PORT_MAPPING"] = c.protocols;
    recv_spec.env["KAVRI_PORT_MAPPING_RENEW_SECS"] = "2";
    recv_spec.env["KAVRI_TRACE"] = "port_mapping=debug";
    Child recv(lab.in_lan(recv_spec));
    ASSERT_TRUE(recv.wait_for_output("(Ctrl-C to quit)", 60s)) << recv.out() << recv.err();
    EXPECT_NE(recv.out().find("ticket carries a port-mapped address (fast direct expected)"),
              std::string::npos)
        << recv.out() << recv.err();
    std::string ticket = ticket_of(recv.out());
    auto mapped = wan_addresses(ticket);
    ASSERT_EQ(mapped.size(), 1u) << recv.out();
    EXPECT_NE(lab.rules().find("dnat"), std::string::npos) << lab.rules();
    EXPECT_NE(recv.err().find("new port mapping Some(" + c.mapping_by), std::string::npos)
        << recv.err();

    // A renewal installs the mapping again, for the same external address, while the old one is
    // still held. A gateway exchange is one request and one wait of 500 ms, so on a busy machine
    // one renewal may fail; the mapping then stays until it expires (two seconds later here) and
    // is asked for anew, and a later renewal succeeds.
    auto end = std::chrono::steady_clock::now() + 30s;
    while (!renewed(mapping_events(recv.err())) && std::chrono::steady_clock::now() < end &&
           !recv.exited())
      recv.pump(50ms);
    EXPECT_TRUE(renewed(mapping_events(recv.err()))) << recv.err();
    EXPECT_TRUE(drops_follow_failures(mapping_events(recv.err()))) << recv.err();

    // From the WAN side the receiver is reachable only through the mapping.
    auto send_spec = test_support::engine({"send", ticket, dir / "hello.txt", "--no-relay"});
    send_spec.env["HOME"] = dir.path();
    send_spec.timeout = 60s;
    auto sent = test_support::run_process(lab.in_wan(send_spec));
    EXPECT_EQ(sent.exit_status, 0) << sent.out << sent.err;
    auto received = recv.wait(60s);
    EXPECT_EQ(received.exit_status, 0) << received.out << received.err;
    EXPECT_NE(received.out.find("transfer #1 result: hash OK"), std::string::npos) << received.out;
    EXPECT_EQ(read_file(out / "hello.txt"), "through the gateway\n");

    // The receiver removed its mapping on the way out.
    auto rules = lab.rules_after_release();
    EXPECT_EQ(rules.find("ERROR"), std::string::npos) << rules;
    EXPECT_EQ(rules.find("dnat"), std::string::npos) << "rules left:\n" << rules;
  }
}

}  // namespace
