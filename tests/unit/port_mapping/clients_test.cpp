// The NAT-PMP, PCP and UPnP attempts against the fake gateway on 127.0.0.1, and the fallback from
// UPnP to PCP to NAT-PMP.
#include <gtest/gtest.h>

#include "fakes/gateway.h"
#include "port_mapping/mapping.h"
#include "util/runtime.h"

namespace port_mapping {
namespace {

using fake_gateway::Bytes;
using fake_gateway::Igd;
using fake_gateway::UdpServer;
const auto kLoopback = asio::ip::address_v4::loopback();
const std::array<uint8_t, 4> kExternal{203, 0, 113, 7};

AttemptTarget target(uint16_t local_port, std::optional<ExternalAddress> preferred = {}) {
  return {kLoopback, local_port, kLoopback, preferred, 0};
}

// Points every lookup at loopback: the route, the SSDP search, which normally goes to a multicast
// group, and the gateway. PCP and NAT-PMP share the one gateway_port, so a single UdpServer sees
// the requests of both.
Network fake_network(uint16_t gateway_port, uint16_t ssdp_port) {
  Network n;
  n.default_route = [] { return DefaultRoute{asio::ip::address_v4::loopback(), std::nullopt}; };
  n.ssdp_target = {kLoopback, ssdp_port};
  n.gateway_port = gateway_port;
  return n;
}

// block_on wants a default-constructible result.
template <typename T>
T run(asio::awaitable<T> a) {
  // An optional can be default-constructed whatever T is, so the result travels through block_on
  // in one and is unwrapped afterwards. inner is taken by value and lives in the coroutine's frame
  // until it is done; an awaitable can only be moved, hence the moves.
  auto wrapped = [](asio::awaitable<T> inner) -> asio::awaitable<std::optional<T>> {
    co_return co_await std::move(inner);
  };
  return *rt::block_on(wrapped(std::move(a)));
}

// A UDP send finishes without the receiver having read it, so a release has to be waited for.
// Polls every 5 ms, 200 times at most, about 1 s, and returns without failing if the count isn't
// reached; the at() that callers use next throws then.
void wait_for_requests(const UdpServer& gw, size_t n) {
  for (int i = 0; i < 200 && gw.requests().size() < n; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(NatPmpClient, MapsThenAsksTheExternalAddress) {
  UdpServer gw(fake_gateway::nat_pmp_gateway(kExternal, 5000, 7200));
  auto m = run(new_nat_pmp(target(4000), gw.port()));
  ASSERT_TRUE(m) << m.error().alternate();
  EXPECT_EQ(m->external().to_string(), "203.0.113.7:5000");
  // Half of the 7200 s the gateway grants.
  EXPECT_EQ(m->half_lifetime(), std::chrono::seconds(3600));
  auto requests = gw.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Version 0, opcode 1 for UDP, two reserved bytes, local port 0x0FA0 = 4000, external port 0 for
  // no preference, lifetime 0x1C20 = 7200.
  EXPECT_EQ(requests[0], (Bytes{0, 1, 0, 0, 0x0F, 0xA0, 0, 0, 0, 0, 0x1C, 0x20}));
  EXPECT_EQ(requests[1], (Bytes{0, 0}));
  ASSERT_TRUE(run(m->release()));
  wait_for_requests(gw, 3);
  // The release is the mapping request again with lifetime 0, which deletes the mapping in
  // NAT-PMP.
  EXPECT_EQ(gw.requests().at(2), (Bytes{0, 1, 0, 0, 0x0F, 0xA0, 0, 0, 0, 0, 0, 0}));

  // A renewal suggests the held external port.
  auto renewed = run(new_nat_pmp(target(4000, m->external()), gw.port()));
  ASSERT_TRUE(renewed);
  // 0x1388 is 5000, the port granted above. Index 3, because the release took index 2.
  EXPECT_EQ(gw.requests().at(3), (Bytes{0, 1, 0, 0, 0x0F, 0xA0, 0x13, 0x88, 0, 0, 0x1C, 0x20}));
}

TEST(NatPmpClient, Failures) {
  auto answer = [](Bytes b) { return [b](const Bytes&) -> std::optional<Bytes> { return b; }; };
  // 0x82 answers a TCP mapping; the request was for UDP.
  Bytes tcp_map = {0, 0x82, 0, 0, 0, 0, 0, 1, 0x0F, 0xA0, 0x13, 0x88, 0, 0, 0x1C, 0x20};
  // 0x0FA1 is 4001, one above the port asked for.
  Bytes other_port = {0, 0x81, 0, 0, 0, 0, 0, 1, 0x0F, 0xA1, 0x13, 0x88, 0, 0, 0x1C, 0x20};
  Bytes address = {0, 0x80, 0, 0, 0, 0, 0, 1, 203, 0, 113, 7};
  // Result code 2 in bytes 2 and 3. The 12 bytes are fewer than a successful mapping's 16, yet the
  // code is what gets reported.
  Bytes refused = {0, 0x81, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0};
  Bytes zero_port = {0, 0x81, 0, 0, 0, 0, 0, 1, 0x0F, 0xA0, 0, 0, 0, 0, 0x1C, 0x20};
  struct Case {
    UdpServer::Responder responder;
    std::vector<std::string> chain;
  } cases[] = {
      {[](const Bytes&) { return std::nullopt; }, {"NAT-PMP mapping failed", "read timeout"}},
      {answer(tcp_map),
       {"NAT-PMP mapping failed", "server returned unexpected response for mapping request"}},
      {answer(other_port),
       {"NAT-PMP mapping failed", "server returned unexpected response for mapping request"}},
      {answer(address),
       {"NAT-PMP mapping failed", "server returned unexpected response for mapping request"}},
      {answer(refused), {"NAT-PMP mapping failed", "Operation is supported but not authorized"}},
      {answer(zero_port),
       {"NAT-PMP mapping failed", "received 0 port from server as external port"}},
  };
  for (auto& c : cases) {
    UdpServer gw(c.responder);
    auto started = std::chrono::steady_clock::now();
    auto m = run(new_nat_pmp(target(4000), gw.port()));
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().chain(), c.chain);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    // A failed mapping step sends no external-address request; nothing is resent.
    EXPECT_EQ(gw.requests().size(), 1u);
  }
}

TEST(PcpClient, MapsWithAFreshNonceAndReleasesWithIt) {
  UdpServer gw(fake_gateway::pcp_gateway(kExternal, 5000, 120));
  auto first = run(new_pcp(target(4000), gw.port()));
  auto second = run(new_pcp(target(4000), gw.port()));
  ASSERT_TRUE(first) << first.error().alternate();
  ASSERT_TRUE(second);
  EXPECT_EQ(first->external().to_string(), "203.0.113.7:5000");
  EXPECT_EQ(first->half_lifetime(), std::chrono::seconds(60));
  auto requests = gw.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].size(), 60u);
  // Bytes 24 to 35 hold the 12-byte nonce, right after the 24-byte header.
  EXPECT_NE(Bytes(requests[0].begin() + 24, requests[0].begin() + 36),
            Bytes(requests[1].begin() + 24, requests[1].begin() + 36));
  ASSERT_TRUE(run(first->release()));
  wait_for_requests(gw, 3);
  auto release = gw.requests().at(2);
  ASSERT_EQ(release.size(), 60u);
  // Bytes 4 to 7 are the lifetime, and 0 asks for deletion. The nonce must be the one of the
  // mapping request, since a PCP server ties a mapping to it.
  EXPECT_EQ(Bytes(release.begin() + 4, release.begin() + 8), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(Bytes(release.begin() + 24, release.begin() + 36),
            Bytes(requests[0].begin() + 24, requests[0].begin() + 36));
}

TEST(PcpClient, Failures) {
  // Builds a responder that spoils one byte of an otherwise good answer, so each case aims at one
  // check. The returned lambda copies inner, at and change, because it runs after this call has
  // ended.
  auto changed = [](size_t at, auto change) {
    auto inner = fake_gateway::pcp_gateway(kExternal, 5000, 120);
    return [=](const Bytes& req) -> std::optional<Bytes> {
      auto b = inner(req);
      (*b)[at] = change((*b)[at]);
      return b;
    };
  };
  // Offsets used below: 36 is the protocol (6 is TCP, 17 was asked), 41 the low byte of the local
  // port (0x0FA0 becomes 0x0F01), 54 the first 0xFF of the external address's IPv4-mapped prefix.
  auto tamper = [&](size_t at, uint8_t value) {
    return changed(at, [value](uint8_t) { return value; });
  };
  // The nonce is random: a byte set to a fixed value would match it one run in 256.
  auto flip = [&](size_t at) { return changed(at, [](uint8_t v) { return uint8_t(v ^ 0xFF); }); };
  auto fixed = [](Bytes b) { return [b](const Bytes&) -> std::optional<Bytes> { return b; }; };
  // 0x80 is the response bit with opcode 0, announce. The resize fills it with zeros to the full
  // 24-byte header; at 12 bytes it would count as malformed.
  Bytes announce = {2, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  announce.resize(24);
  struct Case {
    UdpServer::Responder responder;
    std::vector<std::string> chain;
  } cases[] = {
      {[](const Bytes&) { return std::nullopt; },
       {"PCP mapping failed", "IO error during PCP", "read timeout"}},
      {fake_gateway::pcp_gateway(kExternal, 5000, 120, 2),
       {"PCP mapping failed", "Protocol error during PCP", "PCP error code",
        "operation not authorized"}},
      {fake_gateway::pcp_gateway(kExternal, 5000, 120, 8),
       {"PCP mapping failed", "Protocol error during PCP", "PCP error code",
        "not enough resources for this request"}},
      {fixed(Bytes(10, 0)),
       {"PCP mapping failed", "Protocol error during PCP", "Response is malformed"}},
      {fixed(announce), {"PCP mapping failed", "received an announce response for a map request"}},
      {flip(30), {"PCP mapping failed", "received nonce does not match sent request"}},
      {tamper(36, 6),
       {"PCP mapping failed", "received mapping does not match the requested protocol"}},
      {tamper(41, 1),
       {"PCP mapping failed",
        "received mapping is for a local port that does not match the requested one"}},
      {fake_gateway::pcp_gateway(kExternal, 0, 120),
       {"PCP mapping failed", "received 0 external port for mapping"}},
      {tamper(54, 0), {"PCP mapping failed", "received external address is not ipv4"}},
  };
  // Port 0 asks the fake to echo the internal port; for the zero-port case use port 0 itself.
  for (size_t i = 0; i < std::size(cases); ++i) {
    UdpServer gw(cases[i].responder);
    // The case is picked by its last error text, so rewording that message means changing it here
    // too. With 4000 the fake would echo 4000 as the external port, and the zero-port check would
    // not be reached.
    uint16_t local = cases[i].chain.back() == "received 0 external port for mapping" ? 0 : 4000;
    auto m = run(new_pcp(target(local), gw.port()));
    ASSERT_FALSE(m) << "case " << i;
    EXPECT_EQ(m.error().chain(), cases[i].chain) << "case " << i;
    EXPECT_EQ(gw.requests().size(), 1u);
  }
}

struct UpnpCase {
  std::string name;
  std::optional<uint16_t> preferred;
  // An empty handler, or one returning nothing, leaves the call to the fake's own answer.
  std::function<std::optional<fake_gateway::SoapReply>(const fake_gateway::SoapCall&)> handler;
  // The add calls in order, each as action(port, lease seconds).
  std::vector<std::string> sequence;
  std::optional<std::string> granted;  // external address, or none for a failure
  std::chrono::seconds half_lifetime{0};
};

TEST(UpnpAttempt, PermanentLeaseAndAnyPortFallbacks) {
  using fake_gateway::soap_fault;
  auto faults = [](std::function<std::optional<int>(const fake_gateway::SoapCall&)> code) {
    return [code](const fake_gateway::SoapCall& c) -> std::optional<fake_gateway::SoapReply> {
      // True for actions that don't start with "Add". They must pass: the other steps have to
      // work, and lease below throws on a call without NewLeaseDuration, such as a delete.
      if (c.action.rfind("Add", 0) != 0) return std::nullopt;
      if (auto f = code(c)) return soap_fault(*f, "refused");
      return std::nullopt;
    };
  };
  auto lease = [](const fake_gateway::SoapCall& c) { return c.args.at("NewLeaseDuration"); };
  std::vector<UpnpCase> cases = {
      {"no preferred port",
       std::nullopt,
       nullptr,
       {"AddAnyPortMapping(4000,7200)"},
       "203.0.113.7:4000",
       std::chrono::seconds(3600)},
      {"preferred port granted",
       6000,
       nullptr,
       {"AddPortMapping(6000,7200)"},
       "203.0.113.7:6000",
       std::chrono::seconds(3600)},
      {"permanent preferred",
       6000,
       faults([&](const auto& c) -> std::optional<int> {
         // 725 is UPnP's error for a gateway that takes permanent leases only, so the same port is
         // tried again with lease 0. The half-lifetime then is 315'360'000 s, 3650 days, not half
         // of 0.
         if (lease(c) != "0") return 725;
         return std::nullopt;
       }),
       {"AddPortMapping(6000,7200)", "AddPortMapping(6000,0)"},
       "203.0.113.7:6000",
       std::chrono::seconds(315'360'000)},
      {"permanent preferred refused",
       6000,
       faults([&](const auto& c) -> std::optional<int> {
         if (lease(c) != "0") return 725;
         // The permanent lease is kept once a 725 has come: after this refusal any port is asked
         // for with lease 0, not 7200.
         if (c.action == "AddPortMapping") return 718;
         return std::nullopt;
       }),
       {"AddPortMapping(6000,7200)", "AddPortMapping(6000,0)", "AddAnyPortMapping(4000,0)"},
       "203.0.113.7:4000",
       std::chrono::seconds(315'360'000)},
      {"refused preferred, permanent any",
       6000,
       faults([&](const auto& c) -> std::optional<int> {
         if (c.action == "AddPortMapping" && lease(c) != "0") return 718;
         if (c.action == "AddPortMapping") return 718;
         // Reached only by AddAnyPortMapping. Here the 725 comes on the second call, so the whole
         // sequence starts again with lease 0: the preferred port is refused once more, then any
         // port is granted.
         if (lease(c) != "0") return 725;
         return std::nullopt;
       }),
       {"AddPortMapping(6000,7200)", "AddAnyPortMapping(4000,7200)", "AddPortMapping(6000,0)",
        "AddAnyPortMapping(4000,0)"},
       "203.0.113.7:4000",
       std::chrono::seconds(315'360'000)},
      {"any port refused",
       std::nullopt,
       faults([](const auto& c) -> std::optional<int> {
         if (c.action == "AddAnyPortMapping") return 728;
         return std::nullopt;
       }),
       {"AddAnyPortMapping(4000,7200)"},
       std::nullopt,
       std::chrono::seconds(0)},
  };
  for (const auto& c : cases) {
    Igd igd;
    igd.set_handler(c.handler);
    Config config;
    config.network = fake_network(1, igd.ssdp_port());
    // With the fallbacks off a failure stays UPnP's own, and the gateway port 1 above is not used.
    config.pcp_enabled = false;
    config.nat_pmp_enabled = false;
    std::optional<ExternalAddress> preferred;
    if (c.preferred) preferred = ExternalAddress{kLoopback, *c.preferred};
    auto m = run(upnp_attempt(target(4000, preferred), std::nullopt, config,
                              std::make_shared<std::atomic<bool>>(false)));
    // Compared before the release, which adds a DeletePortMapping to the sequence.
    EXPECT_EQ(igd.add_sequence(), c.sequence) << c.name;
    if (c.granted) {
      ASSERT_TRUE(m) << c.name << ": " << m.error().alternate();
      EXPECT_EQ(m->external().to_string(), *c.granted) << c.name;
      EXPECT_EQ(m->half_lifetime(), c.half_lifetime) << c.name;
      ASSERT_TRUE(run(m->release()));
      // The delete names the external port, 6000 where the preferred port was granted, not the
      // local 4000.
      EXPECT_EQ(igd.add_sequence().back(),
                "DeletePortMapping(" + std::to_string(m->external().port) + ")");
    } else {
      ASSERT_FALSE(m) << c.name;
      // Index 0 is the outer message; the step that failed comes next.
      EXPECT_EQ(m.error().chain().at(1), "Add any port");
    }
  }
}

TEST(UpnpAttempt, FallsBackToPcpThenNatPmp) {
  // No SSDP answer at all: the search ends within its 1 s bound and PCP, then NAT-PMP, follow.
  Igd silent("203.0.113.7", false);
  UdpServer nat_pmp(fake_gateway::nat_pmp_gateway(kExternal, 7000, 7200));
  Config config;
  // The fake speaks NAT-PMP only, so the PCP request that reaches the same port first doesn't
  // succeed.
  config.network = fake_network(nat_pmp.port(), silent.ssdp_port());
  auto started = std::chrono::steady_clock::now();
  auto m = run(
      upnp_attempt(target(4000), std::nullopt, config, std::make_shared<std::atomic<bool>>(false)));
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(m) << m.error().alternate();
  EXPECT_TRUE(std::holds_alternative<nat_pmp::Mapping>(m->variant()));
  EXPECT_EQ(m->external().to_string(), "203.0.113.7:7000");
  // The PCP request came first (60 bytes), then the NAT-PMP pair.
  auto requests = nat_pmp.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].size(), 60u);
  EXPECT_EQ(requests[1].size(), 12u);
  // Leaves 1.5 s for PCP and NAT-PMP after the search's 1 s.
  EXPECT_LT(took, std::chrono::milliseconds(2500));

  // With every protocol failing the error is the last one tried.
  UdpServer mute([](const Bytes&) { return std::nullopt; });
  config.network = fake_network(mute.port(), silent.ssdp_port());
  auto failed = run(
      upnp_attempt(target(4000), std::nullopt, config, std::make_shared<std::atomic<bool>>(false)));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().chain(),
            (std::vector<std::string>{"NAT-PMP mapping failed", "read timeout"}));

  // A gateway whose external address is IPv6 fails UPnP with NotIpv4 and falls back.
  Igd v6("2001:db8::1");
  UdpServer pcp(fake_gateway::pcp_gateway(kExternal, 8000, 120));
  config.network = fake_network(pcp.port(), v6.ssdp_port());
  // With NAT-PMP off and UPnP failing, PCP is the only one left to succeed.
  config.nat_pmp_enabled = false;
  auto fell_back = run(
      upnp_attempt(target(4000), std::nullopt, config, std::make_shared<std::atomic<bool>>(false)));
  ASSERT_TRUE(fell_back);
  EXPECT_TRUE(std::holds_alternative<pcp::Mapping>(fell_back->variant()));
  // The external address is checked before any port is added, so no mapping is left behind on the
  // gateway.
  EXPECT_TRUE(v6.add_sequence().empty());
}

}  // namespace
}  // namespace port_mapping
