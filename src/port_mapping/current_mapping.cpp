#include "port_mapping/current_mapping.h"

#include "port_mapping/log.h"

namespace port_mapping::current_mapping {

std::string Event::debug() const {
  return fmt::format("{} {{ external_ip: {}, external_port: {} }}",
                     kind == Kind::Renew ? "Renew" : "Expired", external.ip.to_string(),
                     external.port);
}

CurrentMapping::CurrentMapping(std::shared_ptr<Metrics> metrics, Clock::duration min_half_lifetime,
                               std::optional<Clock::duration> max_half_lifetime)
    : metrics_(std::move(metrics)), min_half_(min_half_lifetime), max_half_(max_half_lifetime) {}

Clock::duration CurrentMapping::half_of(const Mapping& m) const {
  auto h = m.half_lifetime();
  if (max_half_ && h > *max_half_) h = *max_half_;
  return std::max(h, min_half_);
}

std::optional<Mapping> CurrentMapping::update(std::optional<Mapping> next, Clock::time_point now) {
  log().debug("new port mapping {}", next ? "Some(" + next->debug() + ")" : std::string("None"));
  if (next) deadline_ = now + half_of(*next);
  expiry_next_ = false;
  std::optional<Mapping> previous = std::move(mapping_);
  mapping_ = std::move(next);
  if (address_.set(external())) raise(metrics_->external_address_changes);
  return previous;
}

std::optional<ExternalAddress> CurrentMapping::external() const {
  if (!mapping_) return std::nullopt;
  return mapping_->external();
}

std::optional<Clock::time_point> CurrentMapping::deadline() const {
  if (!mapping_) return std::nullopt;
  return deadline_;
}

std::optional<Event> CurrentMapping::poll_next(Clock::time_point now) {
  if (!mapping_ || now < deadline_) return std::nullopt;
  ExternalAddress external = mapping_->external();
  if (!expiry_next_) {
    log().trace("due for renewal {}", mapping_->debug());
    expiry_next_ = true;
    deadline_ = now + half_of(*mapping_);
    return Event{Event::Kind::Renew, external, std::nullopt};
  }
  log().trace("mapping expired {}", mapping_->debug());
  auto removed = update(std::nullopt, now);
  return Event{Event::Kind::Expired, external, std::move(removed)};
}

}  // namespace port_mapping::current_mapping
