// The one way the program talks to the rendezvous service: a client on a fixed base URL or on the
// process-wide route manager, whose send retries transport failures and reports every outcome so
// that the process fails over to the backup server and back.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "service/clock.h"
#include "service/http.h"
#include "service/route.h"
#include "service/settings.h"
#include "util/asio.h"
#include "util/error.h"

namespace service {

struct FixedRoute {
  std::string base;
};
struct ManagedRoute {
  std::shared_ptr<RouteManager> manager;
};
using Route = std::variant<FixedRoute, ManagedRoute>;

// What tests and special callers may change; the defaults are the product's.
struct ServiceClientOptions {
  HttpSettings http;
  std::array<std::chrono::milliseconds, 2> retry_waits = kSendRetryWaits;
  std::shared_ptr<Clock> clock;  // the system clock when empty
};

// "timeout", "connection/DNS/TLS" or "transport".
std::string transport_failure_kind(const TransportError& error);

class ServiceClient {
 public:
  // Builds one ready request from the base URL of the attempt; called once per attempt.
  using RequestBuilder = std::function<HttpRequest(const std::string& base)>;

  // The given base URL when not blank, else KAVRI_RENDEZVOUS_URL when not blank, else the
  // process-wide route manager.
  static util::Result<ServiceClient> build(std::optional<std::string> base_url = std::nullopt);
  static util::Result<ServiceClient> with_route(Route route, ServiceClientOptions options = {});

  // What a "429 Too Many Requests" answer leads to.
  enum class RateLimits {
    WaitOut,  // wait the Retry-After it gives (bounded), saying so, and ask again a few times
    Return,   // return it to the caller, which has its own pace
  };

  // Up to three attempts on transport failures; the first HTTP answer of any status is returned,
  // after waiting out rate limits unless told otherwise.
  asio::awaitable<util::Result<HttpResponse>> send(
      std::string label, RequestBuilder builder,
      RateLimits rate_limits = RateLimits::WaitOut) const;
  // One attempt on the current route, without retry or route bookkeeping.
  asio::awaitable<HttpResult> send_current(const RequestBuilder& builder) const;

  const Route& route() const { return route_; }
  Clock& clock() const { return *clock_; }

 private:
  ServiceClient() = default;
  asio::awaitable<util::Result<HttpResponse>> send_once(const std::string& label,
                                                        const RequestBuilder& builder) const;
  Route route_;
  std::shared_ptr<HttpClient> http_;
  std::array<std::chrono::milliseconds, 2> retry_waits_{};
  std::shared_ptr<Clock> clock_;
};

}  // namespace service
