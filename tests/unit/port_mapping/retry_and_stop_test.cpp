// Gateways that misbehave, against the fake gateway on 127.0.0.1: one that fails the first
// attempts is asked again as the endpoint gathers its addresses, and one that answers the search
// but never answers its SOAP calls holds neither a port change, nor the shutdown, nor the exit of a
// receiver interrupted while it owns a room.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/endpoint_port_mapping.h"
#include "engine/recv/ticket_refresh.h"
#include "fakes/fake_rendezvous.h"
#include "fakes/gateway.h"
#include "port_mapping/client.h"
#include "support.h"
#include "util/runtime.h"

namespace {

using namespace std::chrono_literals;
using fake_gateway::Bytes;
using fake_gateway::Igd;
using fake_gateway::UdpServer;

using port_mapping_test::eventually;
port_mapping::Config loopback_gateway(uint16_t gateway_port, uint16_t ssdp_port) {
  port_mapping::Config config;
  config.network.default_route = [] {
    return port_mapping::DefaultRoute{asio::ip::address_v4::loopback(),
                                      asio::ip::address_v4::loopback()};
  };
  config.network.gateway_port = gateway_port;
  config.network.ssdp_target = {asio::ip::address_v4::loopback(), ssdp_port};
  return config;
}

std::shared_ptr<p2p::Endpoint> loopback_endpoint(bool relay_servers) {
  auto builder = p2p::Endpoint::builder();
  builder.bind_ipv6(false).clear_relay_transports();
  builder.relay_mode(
      relay_servers ? p2p::RelayMode::custom({*p2p::RelayUrl::parse("https://relay.example.test/")})
                    : p2p::RelayMode::disabled());
  EXPECT_TRUE(builder.bind_addr_v4(*p2p::parse_socket_addr("127.0.0.1:0"), 0, true));
  auto bound = builder.bind();
  EXPECT_TRUE(bound) << bound.error().chain();
  return bound ? *bound : nullptr;
}

using port_mapping_test::advertises;

TEST(PortMappingRetry, AGatewayThatFailsAtFirstIsAskedAgain) {
  struct Case {
    const char* name;
    bool relay_servers;
    // How the gateway answers its first mapping requests before it grants one.
    std::function<std::optional<Bytes>(const Bytes&)> first;
    bool mapped;
  } cases[] = {
      {"silent at first", true, [](const Bytes&) { return std::optional<Bytes>(); }, true},
      {"refusing at first", true,
       [](const Bytes& req) {
         // NAT-PMP result code 3: network failure.
         return std::optional<Bytes>(
             Bytes{0, uint8_t(0x80 + req[1]), 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
       },
       true},
      // Without relay servers the endpoint does not ask for a mapping again.
      {"silent at first, no relay servers", false,
       [](const Bytes&) { return std::optional<Bytes>(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> seen{0};
    auto grant = fake_gateway::nat_pmp_gateway({203, 0, 113, 7}, 61000, 7200);
    UdpServer gw([&](const Bytes& req) {
      if (req.size() == 12 && seen.fetch_add(1) < 2) return c.first(req);
      return grant(req);
    });
    auto config = loopback_gateway(gw.port(), 1);
    config.upnp_enabled = false;
    config.pcp_enabled = false;
    auto endpoint = loopback_endpoint(c.relay_servers);
    ASSERT_TRUE(endpoint);
    auto mapping = engine::EndpointPortMapping::start(endpoint, config, 1s);
    ASSERT_TRUE(mapping);
    if (c.mapped) {
      EXPECT_TRUE(eventually([&] { return advertises(*endpoint, "203.0.113.7:61000"); }));
      EXPECT_GE(mapping->client().metrics().failed_mappings.load(), 2u);
    } else {
      ASSERT_TRUE(eventually([&] { return mapping->client().metrics().failed_mappings == 1; }));
      std::this_thread::sleep_for(2500ms);
      EXPECT_EQ(mapping->client().metrics().mapping_starts.load(), 1u);
      EXPECT_FALSE(endpoint->mapped_addr());
    }
    rt::block_on(mapping->client().shutdown());
  }
}

// Holds every SOAP call until the test lets go.
class HungSoap {
 public:
  std::optional<fake_gateway::SoapReply> hold() {
    std::unique_lock lock(mutex_);
    ++held_;
    woken_.notify_all();
    woken_.wait_for(lock, 30s, [&] { return released_; });
    return std::nullopt;
  }
  bool wait_held(int n) {
    std::unique_lock lock(mutex_);
    return woken_.wait_for(lock, 10s, [&] { return held_ >= n; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    woken_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  int held_ = 0;
  bool released_ = false;
};

// A gateway that answers the search and then hangs on every UPnP request: the endpoint's periodic
// refresh, however often it comes, lets the attempt run out its UPnP requests and reach the
// NAT-PMP fallback, which grants the mapping.
TEST(PortMappingRetry, AnAttemptHangingOnUpnpReachesItsFallback) {
  HungSoap soap;
  Igd igd;
  igd.set_handler([&](const fake_gateway::SoapCall&) { return soap.hold(); });
  UdpServer nat_pmp(fake_gateway::nat_pmp_gateway({203, 0, 113, 7}, 61000, 7200));
  auto config = loopback_gateway(nat_pmp.port(), igd.ssdp_port());
  config.pcp_enabled = false;
  auto endpoint = loopback_endpoint(true);
  ASSERT_TRUE(endpoint);
  auto mapping = engine::EndpointPortMapping::start(endpoint, config, 1s);
  ASSERT_TRUE(mapping);
  EXPECT_TRUE(eventually([&] { return advertises(*endpoint, "203.0.113.7:61000"); }, 30s));
  EXPECT_EQ(mapping->client().metrics().mapping_starts.load(), 1u);
  soap.release();
  rt::block_on(mapping->client().shutdown());
}

TEST(PortMappingStop, AGatewayHangingOnSoapHoldsNeitherAPortChangeNorTheShutdown) {
  // One SOAP time-out is 5 s; a stop that waited for the exchange in flight would take that long.
  constexpr auto kPrompt = 3s;
  enum class Then { PortChange, Shutdown };
  for (Then then : {Then::PortChange, Then::Shutdown}) {
    SCOPED_TRACE(then == Then::PortChange ? "port change" : "shutdown");
    HungSoap soap;
    Igd igd;
    igd.set_handler([&](const fake_gateway::SoapCall&) { return soap.hold(); });
    auto config = loopback_gateway(1, igd.ssdp_port());
    config.pcp_enabled = false;
    config.nat_pmp_enabled = false;
    auto client =
        port_mapping::Client::with_metrics(config, std::make_shared<port_mapping::Metrics>());
    client.update_local_port(4000);
    ASSERT_TRUE(soap.wait_held(1));
    auto started = std::chrono::steady_clock::now();
    if (then == Then::PortChange) {
      // The service stops the hung attempt and starts the one for the new port at once.
      client.update_local_port(4001);
      EXPECT_TRUE(soap.wait_held(2));
    } else {
      rt::block_on(client.shutdown());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, kPrompt);
    soap.release();
    rt::block_on(client.shutdown());
  }
}

// Ctrl-C on a receiver with a room: the room's close and the release of the mapping go side by
// side, and the exit comes within its limit while both the rendezvous service and the gateway
// leave their requests unanswered. One after the other they would take a limit each.
TEST(PortMappingStop, AnInterruptedReceiverLeavesWithinItsLimit) {
  HungSoap soap;
  Igd igd;
  igd.set_handler(
      [&](const fake_gateway::SoapCall& call) -> std::optional<fake_gateway::SoapReply> {
        if (call.action == "DeletePortMapping") return soap.hold();
        return std::nullopt;
      });
  auto config = loopback_gateway(1, igd.ssdp_port());
  config.pcp_enabled = false;
  config.nat_pmp_enabled = false;
  auto endpoint = loopback_endpoint(true);
  ASSERT_TRUE(endpoint);
  auto mapping = engine::EndpointPortMapping::start(endpoint, config, 1s);
  ASSERT_TRUE(mapping);
  ASSERT_TRUE(eventually([&] { return endpoint->mapped_addr().has_value(); }));

  fakes::SilentServer rendezvous;
  auto client = room::RoomClient::build(rendezvous.url());
  ASSERT_TRUE(client) << client.error().chain();
  room::RoomHandle room{*client, "ABC123", std::string(48, 'a')};
  auto started = std::chrono::steady_clock::now();
  rt::block_on(engine::close_room_and_release_mappings(room));
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, engine::kInterruptExitLimit + 2s);
  EXPECT_TRUE(soap.wait_held(1));
  soap.release();
  mapping.reset();
}

}  // namespace
