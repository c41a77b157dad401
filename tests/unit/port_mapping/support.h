// Waits and endpoint checks the port-mapping tests share.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "p2p/addr.h"
#include "p2p/endpoint.h"

namespace port_mapping_test {

using namespace std::chrono_literals;

// Whether `done` turns true within `limit`, looked at every 10 ms.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Whether the endpoint publishes `addr` among its direct addresses.
inline bool advertises(const p2p::Endpoint& endpoint, const std::string& addr) {
  auto parsed = p2p::parse_socket_addr(addr);
  return parsed && endpoint.addr().addrs.count(p2p::TransportAddr::ip(*parsed)) > 0;
}

}  // namespace port_mapping_test
