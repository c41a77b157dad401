// The service through its handle: mapping a port, a changed external address, a local port change,
// renewal bounds, replacement and shutdown, against the fake gateway on 127.0.0.1.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "fakes/gateway.h"
#include "port_mapping/client.h"
#include "port_mapping/network.h"
#include "port_mapping/probe.h"
#include "util/runtime.h"
#include "support.h"

namespace port_mapping {
namespace {

using namespace std::chrono_literals;
using fake_gateway::Bytes;
using fake_gateway::Igd;
using fake_gateway::UdpServer;

Config fake_config(uint16_t gateway_port, uint16_t ssdp_port) {
  Config c;
  c.network.default_route = [] {
    return DefaultRoute{asio::ip::address_v4::loopback(), asio::ip::address_v4::loopback()};
  };
  c.network.ssdp_target = {asio::ip::address_v4::loopback(), ssdp_port};
  c.network.gateway_port = gateway_port;
  return c;
}

using port_mapping_test::eventually;
std::string external(const Client& c) {
  auto a = c.external_address();
  return a ? a->to_string() : "none";
}

// The error a probe through the handle ends with; none when it answers.
asio::awaitable<std::optional<ProbeError>> probe_error(Client c) {
  auto r = co_await c.probe();
  if (r) co_return std::nullopt;
  co_return r.error();
}

TEST(PortMappingProbe, ANewServiceHasNotJustProbedHoweverLongTheMachineHasRun) {
  // The steady clock starts at the boot: a service started in the first ten minutes is the case
  // that once kept the first attempt from trying PCP and NAT-PMP.
  for (auto uptime : {1s, 599s, 601s, 86400s}) {
    SCOPED_TRACE(uptime.count());
    const Probe::Clock::time_point now{uptime};
    const Probe p = Probe::initial(now);
    EXPECT_FALSE(p.recently_probed(now));
    const ProbeOutput out = p.output(now);
    EXPECT_FALSE(out.upnp || out.pcp || out.nat_pmp);
  }
}

TEST(PortMappingService, PortChangeReleasesAndPrefersTheOldAddress) {
  UdpServer gw(fake_gateway::nat_pmp_gateway({203, 0, 113, 7}, 0, 7200));
  auto config = fake_config(gw.port(), 1);
  config.upnp_enabled = false;
  config.pcp_enabled = false;
  auto metrics = std::make_shared<Metrics>();
  auto client = Client::with_metrics(config, metrics);
  // Nothing happens before a local port is known.
  client.procure_mapping();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(metrics->mapping_starts.load(), 0u);

  auto watcher = client.watch_external_address(rt::Runtime::get().executor());
  client.update_local_port(4000);
  ASSERT_TRUE(eventually([&] { return external(client) == "203.0.113.7:4000"; }));
  ASSERT_TRUE(rt::block_on(watcher.changed()));
  EXPECT_EQ(watcher.get()->to_string(), "203.0.113.7:4000");
  // Held: asking again changes nothing.
  client.procure_mapping();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(metrics->mapping_starts.load(), 1u);

  client.update_local_port(4001);
  ASSERT_TRUE(eventually([&] { return external(client) == "203.0.113.7:4001"; }));
  auto requests = gw.requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[2], (Bytes{0, 1, 0, 0, 0x0F, 0xA0, 0, 0, 0, 0, 0, 0}));  // release of 4000
  // The new request suggests the old external port.
  EXPECT_EQ(requests[3], (Bytes{0, 1, 0, 0, 0x0F, 0xA1, 0x0F, 0xA0, 0, 0, 0x1C, 0x20}));
  EXPECT_EQ(metrics->external_address_changes.load(), 3u);  // 4000, none, 4001
  EXPECT_EQ(metrics->local_port_changes.load(), 2u);

  rt::block_on(client.shutdown());
  EXPECT_EQ(external(client), "none");
  EXPECT_TRUE(eventually([&] { return gw.requests().size() == 6; }));
  EXPECT_EQ(gw.requests().back(), (Bytes{0, 1, 0, 0, 0x0F, 0xA1, 0, 0, 0, 0, 0, 0}));
  // The watcher sees the value end.
  bool more = true;
  while (more) more = rt::block_on(watcher.changed());
  // After the service has ended the handle's operations go nowhere.
  client.update_local_port(4002);
  EXPECT_EQ(metrics->local_port_changes.load(), 2u);
}

TEST(PortMappingService, DeactivateReleasesWithoutANewAttempt) {
  UdpServer gw(fake_gateway::pcp_gateway({203, 0, 113, 7}, 5000, 600));
  auto config = fake_config(gw.port(), 1);
  config.upnp_enabled = false;
  auto metrics = std::make_shared<Metrics>();
  auto client = Client::with_metrics(config, metrics);
  client.update_local_port(4000);
  ASSERT_TRUE(eventually([&] { return external(client) == "203.0.113.7:5000"; }));
  client.deactivate();
  ASSERT_TRUE(eventually([&] { return gw.requests().size() == 2; }));
  EXPECT_EQ(gw.requests()[1].size(), 60u);
  EXPECT_EQ(external(client), "none");
  EXPECT_EQ(metrics->mapping_starts.load(), 1u);
  rt::block_on(client.shutdown());
  EXPECT_EQ(gw.requests().size(), 2u);
}

TEST(PortMappingService, ShortLifetimesDoNotDriveARequestLoop) {
  // The gateway grants one second: without a floor the renewal would be due at once, again and
  // again.
  UdpServer gw(fake_gateway::nat_pmp_gateway({203, 0, 113, 7}, 0, 1));
  auto config = fake_config(gw.port(), 1);
  config.upnp_enabled = false;
  config.pcp_enabled = false;
  config.min_half_lifetime = 300ms;
  auto metrics = std::make_shared<Metrics>();
  auto client = Client::with_metrics(config, metrics);
  client.update_local_port(4000);
  ASSERT_TRUE(eventually([&] { return external(client) != "none"; }));
  std::this_thread::sleep_for(1s);
  // About one renewal per 300 ms: a handful, not thousands.
  EXPECT_GE(metrics->mapping_starts.load(), 2u);
  EXPECT_LE(metrics->mapping_starts.load(), 6u);
  rt::block_on(client.shutdown());
}

TEST(PortMappingService, ARenewalOnAnotherPortRemovesTheReplacedMapping) {
  Igd igd;
  std::atomic<int> any_calls{0};
  igd.set_handler([&](const fake_gateway::SoapCall& c) -> std::optional<fake_gateway::SoapReply> {
    if (c.action == "AddPortMapping")
      return fake_gateway::soap_fault(718, "ConflictInMappingEntry");
    if (c.action == "AddAnyPortMapping" && any_calls++ > 0) {
      return fake_gateway::soap_ok(c.action, "<NewReservedPort>4444</NewReservedPort>",
                                   Igd::kService);
    }
    return std::nullopt;
  });
  auto config = fake_config(1, igd.ssdp_port());
  config.pcp_enabled = false;
  config.nat_pmp_enabled = false;
  config.min_half_lifetime = 0ms;
  config.max_half_lifetime = 300ms;
  auto metrics = std::make_shared<Metrics>();
  auto client = Client::with_metrics(config, metrics);
  client.update_local_port(4000);
  ASSERT_TRUE(eventually([&] { return external(client) == "203.0.113.7:4000"; }));
  ASSERT_TRUE(eventually([&] { return external(client) == "203.0.113.7:4444"; }));
  ASSERT_TRUE(eventually([&] {
    auto s = igd.add_sequence();
    return std::find(s.begin(), s.end(), "DeletePortMapping(4000)") != s.end();
  }));
  rt::block_on(client.shutdown());
  auto s = igd.add_sequence();
  EXPECT_EQ(s.back(), "DeletePortMapping(4444)");
  EXPECT_EQ(metrics->failed_mappings.load(), 0u);
}

TEST(PortMappingService, ShutdownLetsARunningProbeEndBeforeTheRelease) {
  // Declared before the gateway, whose responder below uses them until the gateway stops.
  std::mutex mutex;
  std::optional<std::chrono::steady_clock::time_point> release_at;
  UdpServer gw(fake_gateway::nat_pmp_gateway({203, 0, 113, 7}, 0, 7200));
  auto config = fake_config(gw.port(), 1);
  config.upnp_enabled = false;
  config.pcp_enabled = false;
  auto client = Client::with_metrics(config, std::make_shared<Metrics>());
  client.update_local_port(4000);
  ASSERT_TRUE(eventually([&] { return external(client) == "203.0.113.7:4000"; }));
  ASSERT_EQ(gw.requests().size(), 2u);

  // From now on the gateway leaves the probe's external-address query unanswered, so the probe
  // waits out its receive window, and notes when the release arrives.
  gw.set_responder([&, granting = fake_gateway::nat_pmp_gateway({203, 0, 113, 7}, 0, 7200)](
                       const Bytes& req) -> std::optional<Bytes> {
    if (req.size() == 2) return std::nullopt;
    std::lock_guard lock(mutex);
    release_at = std::chrono::steady_clock::now();
    return granting(req);
  });
  auto probe_asked = std::chrono::steady_clock::now();
  auto probe =
      std::async(std::launch::async, [client] { return rt::block_on(probe_error(client)); });
  ASSERT_TRUE(eventually([&] { return gw.requests().size() == 3; }));
  EXPECT_EQ(gw.requests().back(), (Bytes{0, 0}));

  rt::block_on(client.shutdown());
  auto stopped = probe.get();
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->text(), "Probe task stopped. is_panic: false, is_cancelled: true");
  ASSERT_TRUE(eventually([&] { return gw.requests().size() == 4; }));
  EXPECT_EQ(gw.requests().back(), (Bytes{0, 1, 0, 0, 0x0F, 0xA0, 0, 0, 0, 0, 0, 0}));
  // The release waited for the probe's query to go unanswered, one receive window at least.
  std::lock_guard lock(mutex);
  ASSERT_TRUE(release_at);
  EXPECT_GE(*release_at - probe_asked, kReceiveWindow);
}

TEST(PortMappingService, AProbeStillQueuedAtShutdownIsAnswered) {
  // A silent gateway keeps the first attempt waiting out its receive window; the port change
  // that follows holds the service until that attempt has stopped, so the probe asked for
  // meanwhile is still queued when the shutdown comes.
  UdpServer gw([](const Bytes&) -> std::optional<Bytes> { return std::nullopt; });
  auto config = fake_config(gw.port(), 1);
  config.upnp_enabled = false;
  config.pcp_enabled = false;
  auto client = Client::with_metrics(config, std::make_shared<Metrics>());
  client.update_local_port(4000);
  ASSERT_TRUE(eventually([&] { return !gw.requests().empty(); }));
  client.update_local_port(4001);
  // Detached, so that a probe left without an answer fails the test instead of hanging it.
  auto answer = std::make_shared<std::promise<std::optional<ProbeError>>>();
  auto probe = answer->get_future();
  std::thread([client, answer] { answer->set_value(rt::block_on(probe_error(client))); }).detach();
  std::this_thread::sleep_for(50ms);
  rt::block_on(client.shutdown());
  ASSERT_EQ(probe.wait_for(5s), std::future_status::ready);
  auto error = probe.get();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text(), "Mapping channel is closed");
}

TEST(PortMappingService, NoGatewayStartsNoAttempt) {
  auto config = fake_config(1, 1);
  config.network.default_route = [] { return std::optional<DefaultRoute>(); };
  auto metrics = std::make_shared<Metrics>();
  auto client = Client::with_metrics(config, metrics);
  client.update_local_port(4000);
  ASSERT_TRUE(eventually([&] { return metrics->mapping_starts.load() == 1; }));
  auto probe = rt::block_on(probe_error(client));
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->text(), "No gateway found for probe");
  rt::block_on(client.shutdown());
  EXPECT_EQ(metrics->failed_mappings.load(), 0u);
}

}  // namespace
}  // namespace port_mapping
