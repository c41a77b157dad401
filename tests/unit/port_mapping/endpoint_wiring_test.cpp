// The endpoint's side of port mapping: the settings the engine reads from its environment, and a
// real endpoint whose direct addresses follow the mapping a fake gateway on 127.0.0.1 grants,
// changes and, at the engine's exit, is asked to remove.
#include <gtest/gtest.h>

#include <thread>

#include "engine/endpoint_port_mapping.h"
#include "fakes/gateway.h"
#include "util/runtime.h"
#include "support.h"

namespace {

using namespace std::chrono_literals;
using fake_gateway::Bytes;
using fake_gateway::UdpServer;

TEST(PortMappingSettings, EnvironmentChoosesProtocolsAndRenewal) {
  using std::nullopt;
  struct Case {
    std::optional<std::string_view> protocols, renew;
    bool on, upnp, pcp, nat_pmp;
    std::chrono::seconds min_half;
    std::optional<std::chrono::seconds> max_half;
  } cases[] = {
      {nullopt, nullopt, true, true, true, true, 30s, nullopt},
      {"off", nullopt, false, false, false, false, 30s, nullopt},
      {"", nullopt, false, false, false, false, 30s, nullopt},
      {"pcp", nullopt, true, false, true, false, 30s, nullopt},
      {" upnp , nat-pmp", nullopt, true, true, false, true, 30s, nullopt},
      {"UPNP", nullopt, false, false, false, false, 30s, nullopt},
      {nullopt, "2", true, true, true, true, 2s, 2s},
      {nullopt, "600", true, true, true, true, 30s, 600s},
      // Unreadable bounds, and 0, which would renew without pause, leave the defaults.
      {nullopt, "0", true, true, true, true, 30s, nullopt},
      {nullopt, "2s", true, true, true, true, 30s, nullopt},
      {nullopt, "-5", true, true, true, true, 30s, nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.protocols.value_or("<unset>")) + " / " +
                 std::string(c.renew.value_or("<unset>")));
    auto config = engine::port_mapping_config(c.protocols, c.renew);
    ASSERT_EQ(config.has_value(), c.on);
    if (!config) continue;
    EXPECT_EQ(config->upnp_enabled, c.upnp);
    EXPECT_EQ(config->pcp_enabled, c.pcp);
    EXPECT_EQ(config->nat_pmp_enabled, c.nat_pmp);
    EXPECT_EQ(config->min_half_lifetime, c.min_half);
    EXPECT_EQ(config->max_half_lifetime.has_value(), c.max_half.has_value());
    if (c.max_half) {
      EXPECT_EQ(*config->max_half_lifetime, *c.max_half);
    }
  }
}

using port_mapping_test::eventually;
using port_mapping_test::advertises;

// The mapper aimed at a fake gateway on 127.0.0.1 (own address 127.0.0.1 too) speaking PCP or
// NAT-PMP only.
port_mapping::Config fake_gateway_config(uint16_t gateway_port) {
  port_mapping::Config config;
  config.upnp_enabled = false;
  config.network.default_route = [] {
    return port_mapping::DefaultRoute{asio::ip::address_v4::loopback(),
                                      asio::ip::address_v4::loopback()};
  };
  config.network.gateway_port = gateway_port;
  return config;
}

std::shared_ptr<p2p::Endpoint> loopback_endpoint() {
  auto builder = p2p::Endpoint::builder();
  builder.bind_ipv6(false);
  EXPECT_TRUE(builder.bind_addr_v4(*p2p::parse_socket_addr("127.0.0.1:0"), 0, true));
  auto bound = builder.bind();
  EXPECT_TRUE(bound) << bound.error().chain();
  return bound ? *bound : nullptr;
}

TEST(EndpointPortMapping, DirectAddressesFollowTheMappingUntilTheEngineReleasesIt) {
  UdpServer gw(fake_gateway::nat_pmp_gateway({203, 0, 113, 7}, 61000, 7200));
  auto config = fake_gateway_config(gw.port());
  config.pcp_enabled = false;
  config.min_half_lifetime = 0ms;
  config.max_half_lifetime = 300ms;
  auto endpoint = loopback_endpoint();
  ASSERT_TRUE(endpoint);
  const p2p::SocketAddr local = endpoint->bound_sockets().at(0);
  EXPECT_FALSE(engine::carries_port_mapping(*endpoint, endpoint->addr()));

  auto mapping = engine::EndpointPortMapping::start(endpoint, config);
  ASSERT_TRUE(mapping);
  ASSERT_TRUE(eventually([&] { return advertises(*endpoint, "203.0.113.7:61000"); }));
  EXPECT_EQ(p2p::to_string(endpoint->mapped_addr().value()), "203.0.113.7:61000");
  // No private address sits beside it, so only the endpoint's own mapping tells it apart.
  EXPECT_TRUE(engine::carries_port_mapping(*endpoint, endpoint->addr()));
  // The mapping request names the endpoint's own port.
  EXPECT_EQ(gw.requests().at(0).size(), 12u);
  EXPECT_EQ(fake_gateway::get16(gw.requests().at(0), 4), local.port());

  // The gateway grants another port at a renewal: the old address goes, the new one comes.
  gw.set_responder(fake_gateway::nat_pmp_gateway({203, 0, 113, 7}, 62000, 7200));
  ASSERT_TRUE(eventually([&] { return advertises(*endpoint, "203.0.113.7:62000"); }));
  EXPECT_FALSE(advertises(*endpoint, "203.0.113.7:61000"));
  EXPECT_TRUE(endpoint->addr().addrs.count(p2p::TransportAddr::ip(local)));

  // The engine's exit removes the mapping even while the endpoint still exists.
  rt::block_on(engine::release_port_mappings());
  // The release is sent without waiting for an answer, so it may still be on its way to the
  // gateway when the call returns; every other request was answered before.
  Bytes release{0, 1, 0, 0, uint8_t(local.port() >> 8), uint8_t(local.port()), 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(eventually([&] { return gw.requests().back() == release; }));
  ASSERT_TRUE(eventually([&] { return !endpoint->mapped_addr(); }));
  EXPECT_FALSE(advertises(*endpoint, "203.0.113.7:62000"));
  EXPECT_TRUE(endpoint->addr().addrs.count(p2p::TransportAddr::ip(local)));
  // Nothing follows the release, neither from the ended mapper nor when the handle goes.
  size_t requests = gw.requests().size();
  mapping.reset();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(gw.requests().size(), requests);
  EXPECT_EQ(gw.requests().back(), release);
}

TEST(EndpointPortMapping, DroppingItReleasesTheMapping) {
  UdpServer gw(fake_gateway::pcp_gateway({203, 0, 113, 7}, 5000, 600));
  auto endpoint = loopback_endpoint();
  ASSERT_TRUE(endpoint);
  auto mapping = engine::EndpointPortMapping::start(endpoint, fake_gateway_config(gw.port()));
  ASSERT_TRUE(mapping);
  ASSERT_TRUE(eventually([&] { return advertises(*endpoint, "203.0.113.7:5000"); }));
  mapping.reset();
  // A PCP release is a MAP request with lifetime 0.
  ASSERT_TRUE(eventually([&] { return gw.requests().size() == 2; }));
  const Bytes last = gw.requests().back();
  EXPECT_EQ(last.size(), 60u);
  EXPECT_EQ((Bytes{last[4], last[5], last[6], last[7]}), (Bytes{0, 0, 0, 0}));
  ASSERT_TRUE(eventually([&] { return !endpoint->mapped_addr(); }));
  rt::block_on(engine::release_port_mappings());
  EXPECT_EQ(gw.requests().size(), 2u);
}

}  // namespace
