// The small XML reader used on device descriptions and SOAP answers, and the description reader.
#include <gtest/gtest.h>

#include "port_mapping/upnp/igd.h"
#include "port_mapping/upnp/xml.h"

namespace port_mapping::upnp {
namespace {

// The name is compared without its prefix, so u:X would be found as X. Text comes back trimmed and
// with entities decoded. An empty element gives "", while an absent one, an unclosed one or an
// unknown entity gives nullopt. With <b><b>inner</b></b> the first </b> closes the inner element,
// so the outer one's markup is returned whole.
TEST(UpnpXml, FindsElementsByLocalName) {
  struct Case {
    std::string doc;
    std::string name;
    std::optional<std::string> text;
  } cases[] = {
      {"<a><b> 1.2.3.4 </b></a>", "b", "1.2.3.4"},
      {"<s:Body><u:X><NewReservedPort>5000</NewReservedPort></u:X></s:Body>", "NewReservedPort",
       "5000"},
      {"<!-- <b>no</b> --><b>yes</b>", "b", "yes"},
      {"<?xml version=\"1.0\"?><b attr=\"x\">a&amp;b&#65;&#x42;</b>", "b", "a&bAB"},
      {"<b>&bogus;</b>", "b", std::nullopt},
      {"<b>unterminated", "b", std::nullopt},
      {"<bb>x</bb>", "b", std::nullopt},
      {"<b/>", "b", ""},
      {"<b><b>inner</b></b>", "b", "<b>inner</b>"},
      {"<", "b", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(xml::text_of(c.doc, c.name), c.text) << c.doc;
}

TEST(UpnpDescription, PicksTheWanIpConnectionService) {
  std::string desc =
      "<root><URLBase>http://10.0.0.1:5000/</URLBase><device><serviceList>"
      "<service><serviceType>urn:schemas-upnp-org:service:Layer3Forwarding:1</serviceType>"
      "<controlURL>/l3f</controlURL></service>"
      "<service><serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
      "<controlURL>ctl/IPConn</controlURL></service></serviceList></device></root>";
  // Layer3Forwarding stands first with a control URL of its own, so taking the first controlURL in
  // the document would give /l3f. The relative path ctl/IPConn has to be resolved against the base
  // to reach port 5000.
  auto gw = gateway_from_description("http://10.0.0.1:5000/rootDesc.xml", desc);
  ASSERT_TRUE(gw) << gw.error().message();
  EXPECT_EQ(gw->control_url, "http://10.0.0.1:5000/ctl/IPConn");
  EXPECT_EQ(gw->service_type, "urn:schemas-upnp-org:service:WANIPConnection:1");
  // AddAnyPortMapping belongs to version 2 of the service, and this one is version 1.
  EXPECT_FALSE(gw->supports_add_any);
  EXPECT_EQ(gw->addr, asio::ip::tcp::endpoint(asio::ip::make_address_v4("10.0.0.1"), 5000));

  // A control URL on another host than the one that answered is not used.
  std::string elsewhere =
      "<root><service><serviceType>urn:schemas-upnp-org:service:WANIPConnection:2</serviceType>"
      "<controlURL>http://10.9.9.9/ctl</controlURL></service></root>";
  EXPECT_FALSE(gateway_from_description("http://10.0.0.1:5000/d.xml", elsewhere));
  // The description is the one accepted above, so the location alone causes the refusal: its host
  // is a name, not the address 10.0.0.1.
  EXPECT_FALSE(gateway_from_description("http://gateway.local/d.xml", desc));
  EXPECT_FALSE(gateway_from_description("http://10.0.0.1/d.xml", "<root></root>"));
}

TEST(UpnpDescription, ReadsFaults) {
  auto f = fault_from_answer(500,
                             "<s:Fault><detail><UPnPError><errorCode>725</errorCode>"
                             "</UPnPError></detail></s:Fault>");
  EXPECT_EQ(f.kind, IgdError::Kind::OnlyPermanentLeasesSupported);
  // No envelope is needed around errorCode. The newline after Conflict must be gone from the
  // message.
  f = fault_from_answer(500,
                        "<errorCode>718</errorCode><errorDescription>Conflict\n"
                        "</errorDescription>");
  EXPECT_EQ(f.kind, IgdError::Kind::Fault);
  EXPECT_EQ(f.fault_code, 718);
  EXPECT_EQ(f.message(), "UPnP fault 718: Conflict");
  // Without an errorCode in the body, the HTTP status decides the kind.
  EXPECT_EQ(fault_from_answer(404, "not found").kind, IgdError::Kind::Http);
}

}  // namespace
}  // namespace port_mapping::upnp
