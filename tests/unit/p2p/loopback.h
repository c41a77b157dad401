// Endpoints of one test process on 127.0.0.1 and the addresses to dial them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "p2p/endpoint.h"

namespace p2p_test {

inline constexpr const char* kAlpn = "kavri-test/1";

inline std::shared_ptr<p2p::Endpoint> loopback_endpoint(
    std::vector<std::string> alpns, p2p::DatagramSize size = p2p::DatagramSize::Standard) {
  auto b = p2p::Endpoint::builder();
  b.secret_key(p2p::SecretKey::generate())
      .alpns(std::move(alpns))
      .relay_mode(p2p::RelayMode::disabled())
      .bind_ipv6(false)
      .datagram_size(size);
  EXPECT_TRUE(b.bind_addr_v4(p2p::SocketAddr(asio::ip::make_address("127.0.0.1"), 0), 8, true));
  auto ep = b.bind();
  EXPECT_TRUE(ep) << ep.error().chain();
  return ep ? *ep : nullptr;
}

inline p2p::EndpointAddr loopback_addr(const p2p::Endpoint& ep) {
  p2p::EndpointAddr a{ep.id(), {}};
  a.add_ip(ep.bound_sockets().front());
  return a;
}

}  // namespace p2p_test
