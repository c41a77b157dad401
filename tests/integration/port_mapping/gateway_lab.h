// A real gateway for the port mapping tests: miniupnpd as the NAT router of a private network, in
// network namespaces the test creates (a WAN, a gateway and a LAN namespace joined by veth pairs).
// Programs started in the LAN namespace reach only that gateway, so no datagram of these tests
// reaches the machine's own network.
#pragma once

#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

namespace gateway_lab {

using test_support::Child;
using test_support::ProcessSpec;

inline std::string sh(const std::string& command) {
  ProcessSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", command};
  spec.timeout = std::chrono::milliseconds(10000);
  auto r = test_support::run_process(spec);
  return r.exit_status == 0 ? r.out : "ERROR: " + r.err;
}

// Runs `command`; on failure `why` says what failed.
inline bool ok(const std::string& command, std::string& why) {
  auto out = sh(command + " 2>&1 && echo yes");
  if (out.size() >= 4 && out.compare(out.size() - 4, 4, "yes\n") == 0) return true;
  why = command + ": " + out;
  return false;
}

// Why the lab cannot be built here, or empty when it can.
inline std::string impossible() {
  std::string why;
  if (geteuid() != 0) return "needs root for network namespaces";
  if (!ok("ip netns list", why)) return "ip netns is unavailable: " + why;
  if (access("/usr/sbin/miniupnpd", X_OK) != 0 || !ok("command -v nft", why)) {
    return "miniupnpd or nft is not installed";
  }
  return "";
}

// The LAN is 192.168.77.0/24 behind the gateway 192.168.77.1; the gateway's WAN address is
// 44.0.0.1, and the WAN namespace (44.0.0.2) stands for the internet.
inline constexpr const char* kWanAddress = "44.0.0.1";

// The three namespaces with miniupnpd between them; torn down on every exit path.
class Lab {
 public:
  Lab(bool upnp, bool natpmp) {
    // Several labs may exist at once in one test process.
    static int counter = 0;
    std::string id = std::to_string(getpid() % 10000) + std::to_string(counter++ % 10);
    wan_ = "kzpmw" + id;
    gw_ = "kzpmg" + id;
    lan_ = "kzpml" + id;
    std::string g = "ip -n " + gw_ + " ";
    auto run = [this](const std::string& c) { return ok(c, failure_); };
    setup_ok_ =
        run("ip netns add " + wan_) && run("ip netns add " + gw_) && run("ip netns add " + lan_) &&
        run("ip link add kzl" + id + " type veth peer name kzlp" + id) &&
        run("ip link set kzl" + id + " netns " + gw_) &&
        run("ip link set kzlp" + id + " netns " + lan_) &&
        run("ip link add kzw" + id + " type veth peer name kzwp" + id) &&
        run("ip link set kzw" + id + " netns " + gw_) &&
        run("ip link set kzwp" + id + " netns " + wan_) &&
        run(g + "addr add 192.168.77.1/24 dev kzl" + id) && run(g + "link set kzl" + id + " up") &&
        run(g + "addr add 44.0.0.1/24 dev kzw" + id) && run(g + "link set kzw" + id + " up") &&
        run(g + "link set lo up") && run("ip -n " + wan_ + " addr add 44.0.0.2/24 dev kzwp" + id) &&
        run("ip -n " + wan_ + " link set kzwp" + id + " up") &&
        run("ip -n " + wan_ + " link set lo up") &&
        run("ip -n " + lan_ + " addr add 192.168.77.10/24 dev kzlp" + id) &&
        run("ip -n " + lan_ + " link set kzlp" + id + " up") &&
        run("ip -n " + lan_ + " link set lo up") &&
        run("ip -n " + lan_ + " route add default via 192.168.77.1") &&
        run("ip netns exec " + gw_ + " sysctl -qw net.ipv4.ip_forward=1");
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
    setup_ok_ = run("ip netns exec " + gw_ + " nft -f " + (dir_ / "rules.nft"));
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
  ~Lab() {
    daemon_.reset();
    for (const auto& ns : {lan_, gw_, wan_}) sh("ip netns del " + ns + " 2>/dev/null");
  }
  Lab(const Lab&) = delete;
  Lab& operator=(const Lab&) = delete;

  bool ready() const { return setup_ok_; }
  const std::string& failure() const { return failure_; }
  // The port forwards miniupnpd has installed.
  std::string rules() const {
    return sh("ip netns exec " + gw_ + " nft list chain inet filter prerouting_miniupnpd");
  }
  // `spec` run inside the LAN namespace (behind the gateway) or the WAN namespace.
  ProcessSpec in_lan(ProcessSpec spec) const { return inside(lan_, std::move(spec)); }
  ProcessSpec in_wan(ProcessSpec spec) const { return inside(wan_, std::move(spec)); }

 private:
  static ProcessSpec inside(const std::string& ns, ProcessSpec spec) {
    spec.args.insert(spec.args.begin(), {"netns", "exec", ns, spec.program});
    spec.program = "/usr/sbin/ip";
    return spec;
  }

  std::string wan_, gw_, lan_;
  test_support::TempDir dir_;
  bool setup_ok_ = false;
  std::string failure_;
  std::unique_ptr<Child> daemon_;
};

}  // namespace gateway_lab
