// A real gateway for the port mapping tests: miniupnpd as the NAT router of a private network, in
// network namespaces the test creates (a WAN, a gateway and a LAN namespace joined by veth pairs).
// Programs started in the LAN namespace reach only that gateway, so no datagram of these tests
// reaches the machine's own network.
#pragma once

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/netns.h"
#include "support/process.h"

namespace gateway_lab {

using test_support::Child;
using test_support::ProcessSpec;

// Why the lab cannot be built here, or empty when it can.
inline std::string impossible() {
  if (auto why = netns::impossible({"nft"}); !why.empty()) return why;
  if (access("/usr/sbin/miniupnpd", X_OK) != 0) return "miniupnpd is not installed";
  return "";
}

// The LAN is 192.168.77.0/24 behind the gateway 192.168.77.1; the gateway's WAN address is
// 44.0.0.1, and the WAN namespace (44.0.0.2) stands for the internet.
inline constexpr const char* kWanAddress = "44.0.0.1";

// The three namespaces with miniupnpd between them; torn down on every exit path.
class Lab {
 public:
  Lab(bool upnp, bool natpmp) {
    std::string id = netns::unique_tag();
    wan_ = "kzpmw" + id;
    gw_ = "kzpmg" + id;
    lan_ = "kzpml" + id;
    setup_ok_ =
        ns_.link(gw_, "kzl" + id, "192.168.77.1/24", lan_, "kzlp" + id, "192.168.77.10/24") &&
        ns_.link(gw_, "kzw" + id, "44.0.0.1/24", wan_, "kzwp" + id, "44.0.0.2/24") &&
        ns_.default_route(lan_, "192.168.77.1") && ns_.forwarding(gw_);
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
    setup_ok_ = ns_.run_in(gw_, "nft -f " + (dir_ / "rules.nft"));
    if (!setup_ok_) return;
    ProcessSpec spec;
    spec.program = "/usr/sbin/ip";
    // A pid file of its own: miniupnpd refuses to start while the process named in its default
    // one lives, and after an earlier lab's gateway that number may belong to any process.
    spec.args = {"netns",
                 "exec",
                 gw_,
                 "/usr/sbin/miniupnpd",
                 "-d",
                 "-f",
                 dir_ / "miniupnpd.conf",
                 "-P",
                 dir_ / "miniupnpd.pid"};
    daemon_ = std::make_unique<Child>(spec);
    setup_ok_ = wait_listening(upnp, natpmp, "kzl" + id);
    if (!setup_ok_) daemon_failure_ = "miniupnpd did not take its sockets:\n" + daemon_->err();
  }
  ~Lab() { daemon_.reset(); }
  Lab(const Lab&) = delete;
  Lab& operator=(const Lab&) = delete;

  bool ready() const { return setup_ok_; }
  const std::string& failure() const {
    return daemon_failure_.empty() ? ns_.failure() : daemon_failure_;
  }
  // The port forwards miniupnpd has installed.
  std::string rules() const {
    return netns::sh("ip netns exec " + gw_ + " nft list chain inet filter prerouting_miniupnpd");
  }
  // The port forwards once a client that has ended released its mapping. A NAT-PMP or PCP release
  // is a datagram the client does not wait on: the gateway removes the rule when it has read it,
  // which may be after the client has ended.
  std::string rules_after_release() const {
    auto now = rules();
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         now.find("dnat") != std::string::npos && std::chrono::steady_clock::now() < deadline;
         now = rules()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return now;
  }
  // `spec` run inside the LAN namespace (behind the gateway) or the WAN namespace.
  ProcessSpec in_lan(ProcessSpec spec) const { return netns::inside(lan_, std::move(spec)); }
  ProcessSpec in_wan(ProcessSpec spec) const { return netns::inside(wan_, std::move(spec)); }

 private:
  // Whether miniupnpd holds its sockets within the limit: for UPnP a listening HTTP port and the
  // SSDP group joined on the LAN side, for NAT-PMP and PCP their port. A request that came before
  // would go unanswered.
  bool wait_listening(bool upnp, bool natpmp, const std::string& lan_interface) {
    auto in_gateway = [&](const std::string& command) {
      return netns::sh("ip netns exec " + gw_ + " " + command);
    };
    auto ready = [&] {
      if (upnp && (in_gateway("ss -Hltn").find("LISTEN") == std::string::npos ||
                   in_gateway("ip maddr show dev " + lan_interface).find("239.255.255.250") ==
                       std::string::npos))
        return false;
      return !natpmp || in_gateway("ss -Hlun sport = :5351").find(":5351") != std::string::npos;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!daemon_->exited()) {
      if (ready()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      daemon_->pump(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string wan_, gw_, lan_;
  netns::Namespaces ns_;
  test_support::TempDir dir_;
  bool setup_ok_ = false;
  std::string daemon_failure_;
  std::unique_ptr<Child> daemon_;
};

}  // namespace gateway_lab
