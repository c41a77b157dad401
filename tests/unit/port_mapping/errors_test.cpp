// The texts and cause chains of the port mapper's errors.
#include <gtest/gtest.h>

#include "port_mapping/error.h"

namespace port_mapping {
namespace {

using Chain = std::vector<std::string>;

// A transparent value adds no entry of its own to the chain. A NAT-PMP time-out goes from "NAT-PMP
// mapping failed" straight to "read timeout", while the same IoError under PCP gains "IO error
// during PCP" in between. ResponseError does both: an ErrorCode sits below "PCP error code", a
// DecodeError stands directly in its place.
TEST(PortMapperErrors, ChainsSkipTransparentValues) {
  using pcp::protocol::DecodeError;
  using pcp::protocol::ErrorCode;
  struct Case {
    mapping::Error error;
    // Outermost text first, root cause last.
    Chain chain;
  } cases[] = {
      {mapping::Error(nat_pmp::Error(IoError::timed_out("read timeout"))),
       {"NAT-PMP mapping failed", "read timeout"}},
      {mapping::Error(nat_pmp::Error(nat_pmp::protocol::ResponseError::OutOfResources)),
       {"NAT-PMP mapping failed", "Server is out of resources"}},
      {mapping::Error(nat_pmp::Error(nat_pmp::Error::Kind::ZeroExternalPort)),
       {"NAT-PMP mapping failed", "received 0 port from server as external port"}},
      {mapping::Error(pcp::Error(pcp::protocol::ResponseError(ErrorCode::NoResources))),
       {"PCP mapping failed", "Protocol error during PCP", "PCP error code",
        "not enough resources for this request"}},
      {mapping::Error(pcp::Error(pcp::protocol::ResponseError(DecodeError::Malformed))),
       {"PCP mapping failed", "Protocol error during PCP", "Response is malformed"}},
      {mapping::Error(pcp::Error(IoError::timed_out("read timeout"))),
       {"PCP mapping failed", "IO error during PCP", "read timeout"}},
      {mapping::Error(pcp::Error(pcp::Error::Kind::NonceMissmatch)),
       {"PCP mapping failed", "received nonce does not match sent request"}},
      {mapping::Error(upnp::Error(IoError::timed_out("UPnP gateway discovery timed out"))),
       {"UPnP mapping failed", "IO", "UPnP gateway discovery timed out"}},
      {mapping::Error(upnp::Error::add_any_port(
           upnp::IgdError{upnp::IgdError::Kind::OnlyPermanentLeasesSupported, "", 725})),
       {"UPnP mapping failed", "Add any port", "gateway supports only permanent leases"}},
      {mapping::Error(upnp::Error(upnp::Error::Kind::NotIpv4)),
       {"UPnP mapping failed", "igd device's external ip is ipv6"}},
  };
  for (const auto& c : cases) {
    // The whole vector is compared, so an extra, missing or reordered level fails, not just a
    // changed text.
    EXPECT_EQ(c.error.chain(), c.chain);
    // text() gives the outermost level alone, without the causes below it.
    EXPECT_EQ(c.error.text(), c.chain.front());
  }
  // At its own level a transparent value shows its cause's text.
  EXPECT_EQ(nat_pmp::Error(IoError::timed_out("read timeout")).text(), "read timeout");
  EXPECT_EQ(pcp::protocol::ResponseError(DecodeError::InvalidOpcodeData).text(),
            "Invalid opcode data received");
}

TEST(PortMapperErrors, ProbeErrorsAndPlaces) {
  EXPECT_EQ(ProbeError(ProbeError::Kind::NoGateway).text(), "No gateway found for probe");
  EXPECT_EQ(ProbeError(ProbeError::Kind::Ipv6Gateway).text(), "gateway found is ipv6, ignoring");
  EXPECT_EQ(ProbeError(ProbeError::Kind::ChannelFull).text(), "Mapping channel is full");
  EXPECT_EQ(ProbeError(ProbeError::Kind::ChannelClosed).text(), "Mapping channel is closed");
  // The two flags are passed in opposite states here and in the next check, so swapping them
  // inside join would fail both.
  EXPECT_EQ(ProbeError::join(true, false).text(),
            "Probe task stopped. is_panic: true, is_cancelled: false");
  // The service test expects this same text from a probe that a shutdown cuts short.
  EXPECT_EQ(ProbeError::join(false, true).text(),
            "Probe task stopped. is_panic: false, is_cancelled: true");
  auto e = pcp::Error(pcp::Error::Kind::PortMissmatch);
  // The debug form names the source file where the error was built, so renaming this file breaks
  // the check. What follows the colon is not compared, so lines may move freely.
  EXPECT_NE(e.debug().find("errors_test.cpp:"), std::string::npos) << e.debug();
}

}  // namespace
}  // namespace port_mapping
