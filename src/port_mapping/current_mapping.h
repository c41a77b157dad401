// The mapping the service holds: it times the renewal at half the mapping's lifetime and the expiry
// one half lifetime later, and publishes the mapping's external address.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "port_mapping/address.h"
#include "port_mapping/address_watch.h"
#include "port_mapping/config.h"
#include "port_mapping/mapping.h"

namespace port_mapping::current_mapping {

struct Event {
  enum class Kind { Renew, Expired };
  Kind kind;
  ExternalAddress external;
  // With Expired: the mapping taken out of the holder. The service removes it at the gateway,
  // whose lease may outlast ours when the renewal bounds shortened it.
  std::optional<Mapping> removed;
  std::string debug() const;
};

using Clock = std::chrono::steady_clock;

class CurrentMapping {
 public:
  CurrentMapping(std::shared_ptr<Metrics> metrics, Clock::duration min_half_lifetime,
                 std::optional<Clock::duration> max_half_lifetime);

  // Installs `next` (or clears the holder), restarts the cycle at renewal, publishes the address
  // and returns the mapping held before (not released).
  std::optional<Mapping> update(std::optional<Mapping> next, Clock::time_point now = Clock::now());
  std::optional<ExternalAddress> external() const;
  const std::optional<Mapping>& mapping() const { return mapping_; }
  // When the next event falls due; none while nothing is held.
  std::optional<Clock::time_point> deadline() const;
  // The event due at `now`, if any.
  std::optional<Event> poll_next(Clock::time_point now = Clock::now());

  AddressWatch& address() { return address_; }

 private:
  Clock::duration half_of(const Mapping& m) const;

  std::shared_ptr<Metrics> metrics_;
  Clock::duration min_half_;
  std::optional<Clock::duration> max_half_;
  std::optional<Mapping> mapping_;
  Clock::time_point deadline_{};
  bool expiry_next_ = false;
  AddressWatch address_;
};

}  // namespace port_mapping::current_mapping
