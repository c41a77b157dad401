// The port mapper's handle. The endpoint stack owns a Client: it tells it the local UDP port to
// map, asks for a mapping on every refresh of its addresses, watches the external address the
// gateway granted, and shuts it down. Every decision and exchange runs in one background service
// task; the handle's operations only post messages and never wait or fail.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <tl/expected.hpp>

#include "port_mapping/address.h"
#include "port_mapping/address_watch.h"
#include "port_mapping/config.h"
#include "port_mapping/error.h"
#include "port_mapping/probe.h"
#include "util/asio.h"

namespace port_mapping {

namespace detail {
struct Shared;
struct SenderToken;
}  // namespace detail

class Client {
 public:
  static Client with_metrics(Config config, std::shared_ptr<Metrics> metrics);

  // Makes sure a mapping is held or being obtained for the current local port.
  void procure_mapping() const;
  // Sets the local port to map (non-zero); a held mapping for another port is released first.
  void update_local_port(uint16_t local_port) const;
  // Releases the held mapping and maps nothing until the next update_local_port.
  void deactivate() const;

  // The external address of the held mapping, and its changes.
  std::optional<ExternalAddress> external_address() const;
  AddressWatch::Watcher watch_external_address(asio::any_io_executor executor) const;
  const Metrics& metrics() const;

  // Tests the gateway for each protocol and answers what it speaks.
  asio::awaitable<tl::expected<ProbeOutput, ProbeError>> probe() const;

  // Ends the service: a running attempt is stopped, every mapping this service created is removed
  // at the gateway, and the external address ends. Returns when all of that is done.
  asio::awaitable<void> shutdown() const;

 private:
  Client(std::shared_ptr<detail::Shared> shared, std::shared_ptr<detail::SenderToken> token)
      : shared_(std::move(shared)), token_(std::move(token)) {}
  std::shared_ptr<detail::Shared> shared_;
  std::shared_ptr<detail::SenderToken> token_;
};

}  // namespace port_mapping
