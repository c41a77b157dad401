/*
 * Checks the ticket text in both directions, then the narrowing of an endpoint's addresses to
 * local IPv4 networks. One fixed sample address feeds the codec tests, while the LAN tests borrow
 * it or its id and supply their own addresses and networks. Failures are compared by exact message
 * text, so rewording an engine error breaks a case here.
 */
#include "core/ticket.h"

#include <gtest/gtest.h>

#include "util/encoding.h"

namespace {

// The secret key is fixed, so every call yields the same id and two results compare equal; the
// decode cases rely on that when they compare with a fresh sample().
p2p::EndpointAddr sample() {
  p2p::EndpointAddr a{p2p::SecretKey(std::array<uint8_t, 32>{7}).public_key(), {}};
  a.add_ip(*p2p::parse_socket_addr("192.168.1.5:4000"));
  a.add_ip(*p2p::parse_socket_addr("[2001:db8::1]:4001"));
  a.addrs.insert(p2p::TransportAddr::relay(*p2p::RelayUrl::parse("https://relay.example.org/")));
  return a;
}

// Cuts by length alone, without checking that the prefix is there. A text shorter than the prefix
// makes substr throw.
std::string body_of(const std::string& ticket) {
  return ticket.substr(engine::kTicketPrefix.size());
}

TEST(Ticket, EncodesCompactJsonAndRoundTrips) {
  auto a = sample();
  std::string t = engine::encode_ticket(a);
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // starts-with test.
  ASSERT_EQ(t.rfind("kn1.", 0), 0u);
  EXPECT_EQ(t.find('='), std::string::npos);
  auto json = util::base64url_decode(body_of(t));
  ASSERT_TRUE(json);
  std::string text(json->begin(), json->end());
  // Compared byte for byte: no white space, id before addrs, and the relay first although sample()
  // inserts it last, so the order comes from the address set and not from insertion.
  EXPECT_EQ(text, "{\"id\":\"" + a.id.to_hex() +
                      "\",\"addrs\":[{\"Relay\":\"https://relay.example.org/\"},{\"Ip\":\"192.168."
                      "1.5:4000\"},{\"Ip\":\"[2001:db8::1]:4001\"}]}");
  auto back = engine::decode_ticket(t);
  ASSERT_TRUE(back) << back.error().chain();
  EXPECT_EQ(*back, a);
  EXPECT_EQ(engine::ticket_endpoint_id(t), a.id.to_hex());
}

TEST(Ticket, DecodesTolerantlyAndRefusesWhatIsNotATicket) {
  std::string t = engine::encode_ticket(sample());
  std::string body = body_of(t);
  auto b64 = [](std::string_view s) { return util::base64url_encode(s); };
  struct Case {
    std::string text;
    const char* error;  // null: decodes to sample()
  };
  // White space around the text and a missing prefix are tolerated. An upper-case prefix is not
  // recognised, and its dot is then no base64url character. The "+" and "/" cases replace the
  // eleventh character of the body, keeping the length, so only the alphabet can be at fault.
  const Case cases[] = {
      {t, nullptr},
      {"  " + t + "\n", nullptr},
      {body, nullptr},
      {"\t" + body + " \r\n", nullptr},
      {"KN1." + body, "ticket is not valid base64url"},
      {t + "=", "ticket is not valid base64url"},
      {"kn1." + body.substr(0, 10) + "+" + body.substr(11), "ticket is not valid base64url"},
      {"kn1." + body.substr(0, 10) + "/" + body.substr(11), "ticket is not valid base64url"},
      {"kn1.", "ticket payload is not an EndpointAddr"},
      {"kn1." + b64("[]"), "ticket payload is not an EndpointAddr"},
      {"kn1." + b64("{\"id\":\"00\",\"addrs\":[]}"), "ticket payload is not an EndpointAddr"},
      {"kn1." + b64("{\"id\":\"" + std::string(64, 'a') + "\"}"),
       "ticket payload is not an EndpointAddr"},
      {"kn1." + b64("{\"id\":\"" + std::string(64, 'a') + "\",\"addrs\":[{\"Ip\":\"1.2.3.4\"}]}"),
       "ticket payload is not an EndpointAddr"},
      {"kn1." + b64("{\"id\":\"" + std::string(64, 'a') + "\",\"addrs\":[]} x"),
       "ticket payload is not an EndpointAddr"},
  };
  for (const auto& c : cases) {
    auto r = engine::decode_ticket(c.text);
    if (!c.error) {
      ASSERT_TRUE(r) << c.text << ": " << r.error().chain();
      EXPECT_EQ(*r, sample());
      continue;
    }
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().message(), c.error) << c.text;
    // The outer message alone would be one frame; a second one shows that the underlying reason
    // was kept.
    EXPECT_GE(r.error().frames().size(), 2u) << "the decoder's own reason is the cause";
    EXPECT_EQ(engine::ticket_endpoint_id(c.text), std::nullopt);
  }
  // The 64-digit id of the refused cases decodes here, so those fail for the missing addrs, the
  // address without a port and the trailing "x", not for the id.
  auto spaced = engine::decode_ticket(
      "kn1." + b64("{\"id\":\"" + std::string(64, 'a') + "\",\"addrs\":[]} \n"));
  EXPECT_TRUE(spaced) << "trailing white space after the object is allowed";
}

// Takes the interface's own address, host bits included, not the network's base address.
engine::LocalIpv4Network net(const char* a, uint8_t prefix) {
  return {asio::ip::make_address_v4(a).to_bytes(), prefix};
}

TEST(LanTicket, RestrictsToLocalNetworks) {
  struct Case {
    std::vector<std::string> addrs;
    std::vector<engine::LocalIpv4Network> nets;
    std::vector<std::string> kept;  // empty: fails
    const char* error;
  };
  const char* no_net = "LAN-only mode could not find an active local IPv4 network interface";
  const char* no_addr =
      "the selected device has no address on this local network; choose a device discovered over "
      "LAN";
  const Case cases[] = {
      {{"relay", "[fd00::5]:9", "192.168.1.20:9"},
       {net("192.168.1.5", 24)},
       {"192.168.1.20:9"},
       nullptr},
      {{"10.0.0.7:9", "192.168.2.20:9"}, {net("192.168.1.5", 24)}, {}, no_addr},
      {{"10.1.2.3:9", "10.200.0.1:9"},
       {net("10.0.0.1", 8), net("172.16.0.1", 12)},
       {"10.1.2.3:9", "10.200.0.1:9"},
       nullptr},
      {{"192.168.1.20:9"}, {}, {}, no_net},
  };
  for (const auto& c : cases) {
    p2p::EndpointAddr a = sample();
    a.addrs.clear();
    for (const auto& s : c.addrs) {
      if (s == "relay") {
        a.addrs.insert(p2p::TransportAddr::relay(*p2p::RelayUrl::parse("https://r.example/")));
      } else {
        a.add_ip(*p2p::parse_socket_addr(s));
      }
    }
    // Edits the address in place; the result only carries success or the error, so the kept
    // addresses are read from `a` below.
    auto r = engine::restrict_ticket_to_networks(a, c.nets);
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.error);
      continue;
    }
    ASSERT_TRUE(r) << r.error().chain();
    std::vector<std::string> kept;
    for (const auto& t : a.addrs) kept.push_back(p2p::to_string(*t.ip_addr()));
    EXPECT_EQ(kept, c.kept);
  }
}

TEST(LanTicket, OneAddressPerNetworkWithTheBoundPort) {
  auto id = sample().id;
  std::vector<p2p::SocketAddr> bound{*p2p::parse_socket_addr("[::]:7000"),
                                     *p2p::parse_socket_addr("0.0.0.0:5000")};
  // The IPv6 socket's port 7000 is passed over although it comes first, and the IPv4 socket
  // supplies 5000. The network given twice yields one address, and the result follows the set's
  // order, not the order of the networks.
  auto r = engine::lan_ticket_addr_for(
      id, bound, {net("192.168.1.5", 24), net("10.0.0.2", 8), net("192.168.1.5", 24)});
  ASSERT_TRUE(r);
  std::vector<std::string> addrs;
  for (const auto& t : r->addrs) addrs.push_back(p2p::to_string(*t.ip_addr()));
  EXPECT_EQ(addrs, (std::vector<std::string>{"10.0.0.2:5000", "192.168.1.5:5000"}));

  // With only an IPv6 socket bound there is no port to take, even though a network exists.
  EXPECT_EQ(
      engine::lan_ticket_addr_for(id, {*p2p::parse_socket_addr("[::]:7000")}, {net("10.0.0.2", 8)})
          .error()
          .message(),
      "LAN-only mode could not determine the local UDP port");
  EXPECT_EQ(engine::lan_ticket_addr_for(id, bound, {}).error().message(),
            "LAN-only mode could not find an active local IPv4 network interface");
}

TEST(LanTicket, LocalNetworksSkipLoopbackAndHostRoutes) {
  // Reads the real interfaces of the machine; with no suitable one the loop has no rounds and the
  // test passes.
  for (const auto& n : engine::local_ipv4_networks()) {
    EXPECT_NE(n.address[0], 127);
    EXPECT_GE(n.prefix_len, 1);
    EXPECT_LE(n.prefix_len, 30);
  }
}

}  // namespace
