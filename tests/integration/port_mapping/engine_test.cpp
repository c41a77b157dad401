// The engine's own port mapping against miniupnpd: a real `recv` behind the gateway maps its UDP
// port by one protocol at a time, prints the mapped address in its ticket, renews the mapping,
// receives a file sent from the WAN side through it, and removes it when it exits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ticket.h"
#include "integration/port_mapping/gateway_lab.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Child;
using test_support::TempDir;

size_t count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Waits until standard error holds `needle` at least `times` times.
bool wait_for_log(Child& child, const std::string& needle, size_t times,
                  std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (count(child.err(), needle) < times) {
    if (std::chrono::steady_clock::now() > end || child.exited()) return false;
    child.pump(50ms);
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

    // A renewal installs the mapping again, for the same external address.
    EXPECT_TRUE(wait_for_log(recv, "new port mapping Some(" + c.mapping_by, 2, 30s)) << recv.err();
    EXPECT_EQ(count(recv.err(), "new port mapping None"), 0u) << recv.err();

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
