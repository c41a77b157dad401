// The port mapper against a real gateway: miniupnpd as the NAT router of a private network, both
// in network namespaces this test creates (a WAN, a gateway and a LAN namespace joined by veth
// pairs). The driver runs in the LAN namespace, so no datagram reaches the machine's own network.
#include <gtest/gtest.h>

#include <chrono>

#include "integration/port_mapping/gateway_lab.h"

namespace {

using test_support::ProcessSpec;

test_support::ProcessResult run_driver(const gateway_lab::Lab& lab, std::vector<std::string> args) {
  ProcessSpec spec;
  spec.program = KAVRI_PORT_MAPPING_DRIVER;
  spec.args = {"--port", "4000", "--renew-after-ms", "2500"};
  spec.args.insert(spec.args.end(), args.begin(), args.end());
  spec.env["KAVRI_TRACE"] = "port_mapping=debug";
  spec.timeout = std::chrono::milliseconds(60000);
  return test_support::run_process(lab.in_lan(spec));
}

TEST(PortMappingGateway, EachProtocolMapsRenewsAndRemoves) {
  if (auto why = gateway_lab::impossible(); !why.empty()) GTEST_SKIP() << why;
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
    gateway_lab::Lab lab(c.gateway_upnp, c.gateway_natpmp);
    ASSERT_TRUE(lab.ready()) << c.name << ": " << lab.failure();
    auto r = run_driver(lab, c.driver_args);
    EXPECT_EQ(r.exit_status, 0) << c.name << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find("mapped 44.0.0.1:"), std::string::npos) << c.name << r.out;
    EXPECT_NE(r.out.find("renewed 44.0.0.1:"), std::string::npos) << c.name << r.out;
    EXPECT_NE(r.out.find("released"), std::string::npos) << c.name << r.out;
    EXPECT_NE(r.err.find(c.expect_log), std::string::npos) << c.name << r.err;
    auto rules = lab.rules_after_release();
    EXPECT_EQ(rules.find("ERROR"), std::string::npos) << rules;
    EXPECT_EQ(rules.find("dnat"), std::string::npos) << c.name << ": rules left:\n" << rules;
  }
}

}  // namespace
