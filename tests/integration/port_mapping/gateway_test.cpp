// The port mapper against a real gateway: miniupnpd as the NAT router of a private network, both
// in network namespaces this test creates (a WAN, a gateway and a LAN namespace joined by veth
// pairs). The driver runs in the LAN namespace, so no datagram reaches the machine's own network.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "support/process.h"

namespace {

using test_support::Child;
using test_support::ProcessSpec;

std::string sh(const std::string& command) {
  ProcessSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", command};
  spec.timeout = std::chrono::milliseconds(10000);
  auto r = test_support::run_process(spec);
  return r.exit_status == 0 ? r.out : "ERROR: " + r.err;
}

std::string last_failure;

bool ok(const std::string& command) {
  auto out = sh(command + " 2>&1 && echo yes");
  if (out.size() >= 4 && out.compare(out.size() - 4, 4, "yes\n") == 0) return true;
  last_failure = command + ": " + out;
  return false;
}

// The three namespaces with miniupnpd between them; torn down on every exit path.
class GatewayLab {
 public:
  GatewayLab(bool upnp, bool natpmp) {
    std::string id = std::to_string(getpid() % 100000);
    wan_ = "kzpmw" + id;
    gw_ = "kzpmg" + id;
    lan_ = "kzpml" + id;
    std::string g = "ip -n " + gw_ + " ";
    setup_ok_ =
        ok("ip netns add " + wan_) && ok("ip netns add " + gw_) && ok("ip netns add " + lan_) &&
        ok("ip link add kzl" + id + " type veth peer name kzlp" + id) &&
        ok("ip link set kzl" + id + " netns " + gw_) &&
        ok("ip link set kzlp" + id + " netns " + lan_) &&
        ok("ip link add kzw" + id + " type veth peer name kzwp" + id) &&
        ok("ip link set kzw" + id + " netns " + gw_) &&
        ok("ip link set kzwp" + id + " netns " + wan_) &&
        ok(g + "addr add 192.168.77.1/24 dev kzl" + id) && ok(g + "link set kzl" + id + " up") &&
        ok(g + "addr add 44.0.0.1/24 dev kzw" + id) && ok(g + "link set kzw" + id + " up") &&
        ok(g + "link set lo up") && ok("ip -n " + wan_ + " addr add 44.0.0.2/24 dev kzwp" + id) &&
        ok("ip -n " + wan_ + " link set kzwp" + id + " up") &&
        ok("ip -n " + lan_ + " addr add 192.168.77.10/24 dev kzlp" + id) &&
        ok("ip -n " + lan_ + " link set kzlp" + id + " up") &&
        ok("ip -n " + lan_ + " link set lo up") &&
        ok("ip -n " + lan_ + " route add default via 192.168.77.1") &&
        ok("ip netns exec " + gw_ + " sysctl -qw net.ipv4.ip_forward=1");
    if (!setup_ok_) return;
    std::ofstream(dir_ / "rules.nft")
        << "table inet filter {\n"
           "  chain forward { type filter hook forward priority 0; policy accept; jump miniupnpd; "
           "}\n"
           "  chain miniupnpd { }\n"
           "  chain prerouting { type nat hook prerouting priority -100; policy accept; "
           "jump prerouting_miniupnpd; }\n"
           "  chain postrouting { type nat hook postrouting priority 100; policy accept; "
           "jump postrouting_miniupnpd; }\n"
           "  chain prerouting_miniupnpd { }\n"
           "  chain postrouting_miniupnpd { }\n"
           "}\n";
    std::ofstream(dir_ / "miniupnpd.conf")
        << "ext_ifname=kzw" << id << "\nlistening_ip=kzl" << id
        << "\nhttp_port=0\nenable_upnp=" << (upnp ? "yes" : "no")
        << "\nenable_natpmp=" << (natpmp ? "yes" : "no")
        << "\nsecure_mode=yes\nsystem_uptime=yes\nlease_file=" << (dir_ / "leases")
        << "\nuuid=3d3cec3a-8cf0-11e0-98ee-001a6bd2d07b\n"
           "allow 1024-65535 192.168.77.0/24 1024-65535\ndeny 0-65535 0.0.0.0/0 0-65535\n";
    setup_ok_ = ok("ip netns exec " + gw_ + " nft -f " + (dir_ / "rules.nft"));
    if (!setup_ok_) return;
    ProcessSpec spec;
    spec.program = "/usr/sbin/ip";
    spec.args = {"netns", "exec", gw_, "/usr/sbin/miniupnpd", "-d", "-f", dir_ / "miniupnpd.conf"};
    daemon_ = std::make_unique<Child>(spec);
    setup_ok_ =
        daemon_->wait_for_output("Listening", std::chrono::seconds(5)) || !daemon_->exited();
    // miniupnpd logs to standard error; give it a moment to open its sockets either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ~GatewayLab() {
    daemon_.reset();
    for (const auto& ns : {lan_, gw_, wan_}) sh("ip netns del " + ns + " 2>/dev/null");
  }

  bool ready() const { return setup_ok_; }
  // The port forwards miniupnpd has installed.
  std::string rules() const {
    return sh("ip netns exec " + gw_ + " nft list chain inet filter prerouting_miniupnpd");
  }
  test_support::ProcessResult run_driver(std::vector<std::string> args) const {
    ProcessSpec spec;
    spec.program = "/usr/sbin/ip";
    spec.args = {
        "netns", "exec", lan_, KAVRI_PORT_MAPPING_DRIVER, "--port", "4000", "--renew-after-ms",
        "2500"};
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    spec.env["KAVRI_TRACE"] = "port_mapping=debug";
    spec.timeout = std::chrono::milliseconds(40000);
    return test_support::run_process(spec);
  }

 private:
  std::string wan_, gw_, lan_;
  test_support::TempDir dir_;
  bool setup_ok_ = false;
  std::unique_ptr<Child> daemon_;
};

bool lab_possible(std::string& why) {
  if (geteuid() != 0) {
    why = "needs root for network namespaces";
    return false;
  }
  if (!ok("ip netns list")) {
    why = "ip netns is unavailable";
    return false;
  }
  if (access("/usr/sbin/miniupnpd", X_OK) != 0 || !ok("command -v nft")) {
    why = "miniupnpd or nft is not installed";
    return false;
  }
  return true;
}

TEST(PortMappingGateway, EachProtocolMapsRenewsAndRemoves) {
  std::string why;
  if (!lab_possible(why)) GTEST_SKIP() << why;
  struct Case {
    std::string name;
    bool gateway_upnp;
    bool gateway_natpmp;
    std::vector<std::string> driver_args;
    std::string expect_log;  // shows which protocol granted the mapping
  } cases[] = {
      {"UPnP", true, false, {"--no-pcp", "--no-nat-pmp"}, "Upnp(Mapping"},
      {"PCP", false, true, {"--no-upnp", "--no-nat-pmp"}, "Pcp(Mapping"},
      {"NAT-PMP", false, true, {"--no-upnp", "--no-pcp"}, "NatPmp(Mapping"},
      // Everything enabled on the client, no UPnP at the gateway: the attempt falls back to PCP.
      {"fallback", false, true, {}, "Pcp(Mapping"},
  };
  for (const auto& c : cases) {
    GatewayLab lab(c.gateway_upnp, c.gateway_natpmp);
    ASSERT_TRUE(lab.ready()) << c.name << ": " << last_failure;
    auto r = lab.run_driver(c.driver_args);
    EXPECT_EQ(r.exit_status, 0) << c.name << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find("mapped 44.0.0.1:"), std::string::npos) << c.name << r.out;
    EXPECT_NE(r.out.find("renewed 44.0.0.1:"), std::string::npos) << c.name << r.out;
    EXPECT_NE(r.out.find("released"), std::string::npos) << c.name << r.out;
    EXPECT_NE(r.err.find(c.expect_log), std::string::npos) << c.name << r.err;
    auto rules = lab.rules();
    EXPECT_EQ(rules.find("ERROR"), std::string::npos) << rules;
    EXPECT_EQ(rules.find("dnat"), std::string::npos) << c.name << ": rules left:\n" << rules;
  }
}

}  // namespace
