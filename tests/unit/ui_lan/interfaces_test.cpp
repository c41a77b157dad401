// Which interfaces LAN discovery uses, where their broadcasts go, and which probe senders get an
// answer.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/discovery/discovery_network.h"

namespace {

// Returns host byte order, so that masks and addresses can be combined as numbers. A text that
// does not parse records a failure and gives 0.0.0.0.
uint32_t ip(const char* text) {
  in_addr value{};
  EXPECT_EQ(inet_pton(AF_INET, text, &value), 1) << text;
  return ntohl(value.s_addr);
}

// Takes the address first, while the struct starts with the flags. By default an interface is up
// and not loopback.
ui::InterfaceAddress entry(const char* address, const char* mask, bool up = true,
                           bool loopback = false) {
  return {up, loopback, ip(address), ip(mask)};
}

TEST(DiscoveryInterfaces, OnlyUsableIpv4NetworksInListOrderOnce) {
  // An interface without an IPv4 address has neither address nor mask.
  ui::InterfaceAddress not_ipv4{true, false, std::nullopt, std::nullopt};
  std::vector<ui::InterfaceAddress> all = {
      entry("192.168.1.20", "255.255.255.0"),
      entry("127.0.0.1", "255.0.0.0", true, true),
      entry("10.9.8.7", "255.255.255.0", false),       // down
      entry("10.1.2.3", "255.255.255.0", true, true),  // loopback flag
      not_ipv4,
      entry("0.0.0.0", "255.255.255.0"),
      entry("127.0.0.2", "255.255.255.0"),  // not flagged, still loopback space
      entry("224.0.0.5", "255.255.255.0"),
      entry("239.1.1.1", "255.255.255.0"),
      entry("172.16.5.9", "255.255.255.252"),  // /30 is the narrowest kept
      entry("172.16.6.1", "255.255.255.254"),  // /31
      entry("172.16.7.1", "255.255.255.255"),  // /32
      entry("172.16.8.1", "255.0.255.0"),      // not contiguous
      entry("172.16.9.1", "0.0.0.0"),
      entry("10.0.0.1", "128.0.0.0"),  // /1 is the widest kept
      entry("240.0.0.1", "255.255.0.0"),
      entry("192.168.1.20", "255.255.255.0"),  // the same pair again
      entry("192.168.1.20", "255.255.0.0"),    // same address, other network
  };
  auto usable = ui::usable_discovery_interfaces(all);
  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& interface : usable)
    shown.emplace_back(ui::ipv4_text(interface.address), ui::ipv4_text(interface.broadcast));
  std::vector<std::pair<std::string, std::string>> expected = {
      {"192.168.1.20", "192.168.1.255"},   {"172.16.5.9", "172.16.5.11"},
      {"10.0.0.1", "127.255.255.255"},     {"240.0.0.1", "240.0.255.255"},
      {"192.168.1.20", "192.168.255.255"},
  };
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(ui::usable_discovery_interfaces({}).empty());
}

TEST(DiscoveryInterfaces, ProbesAreAnsweredOnlyOnTheInterfacesNetworks) {
  std::vector<ui::InterfaceAddress> all = {entry("192.168.1.20", "255.255.255.0"),
                                           entry("10.4.0.1", "255.255.0.0")};
  auto interfaces = ui::usable_discovery_interfaces(all);
  const std::vector<std::pair<const char*, bool>> cases = {
      {"192.168.1.1", true},  {"192.168.1.20", true}, {"192.168.1.255", true},
      {"192.168.2.1", false}, {"10.4.200.7", true},   {"10.5.0.1", false},
      {"127.0.0.1", false},   {"8.8.8.8", false},     {"0.0.0.0", false},
  };
  for (const auto& [source, answered] : cases)
    EXPECT_EQ(ui::on_discovery_network(interfaces, ip(source)), answered) << source;
  // With no usable interface, no sender gets an answer.
  EXPECT_FALSE(ui::on_discovery_network({}, ip("192.168.1.1")));
}

}  // namespace
