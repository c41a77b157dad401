/*
 * Sends requests to the rendezvous service and reports the outcome to the route manager, if there
 * is one. A call to send loops over send_once, which loops over send_current: the outer level
 * waits out 429 answers, the middle one retries transport failures and may go on to the backup,
 * and the inner one makes a single request. The builder runs anew for each attempt, since the base
 * URL can change between two of them.
 */
#include "service/client.h"

#include <cstdlib>

#include <fmt/format.h>

#include "core/output.h"
#include "service/response.h"
#include "service/settings.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace service {
namespace {

// Returns the text untrimmed: " a " keeps its blanks, and only text made of nothing but blanks
// counts as absent.
std::optional<std::string> non_blank(std::optional<std::string_view> text) {
  if (!text || util::trim(*text).empty()) return std::nullopt;
  return std::string(*text);
}

util::Error failure(const std::string& label, const TransportError& error,
                    std::string_view suffix) {
  return util::Error(error.message).context(label + std::string(suffix));
}

}  // namespace

std::string transport_failure_kind(const TransportError& error) {
  switch (error.kind) {
    case TransportError::Kind::Timeout:
      return "timeout";
    case TransportError::Kind::Connect:
      return "connection/DNS/TLS";
    case TransportError::Kind::Other:
      break;
  }
  return "transport";
}

// A blank argument counts as none, so the environment gets its turn; a value there that is not
// valid UTF-8 is passed over in the same way. Only a client on the manager can fail over, as a
// fixed route has nowhere else to go.
util::Result<ServiceClient> ServiceClient::build(std::optional<std::string> base_url) {
  std::optional<std::string> base = non_blank(base_url);
  if (!base) {
    const char* env = std::getenv("KAVRI_RENDEZVOUS_URL");
    if (env && utf8::is_valid(env)) base = non_blank(std::string_view(env));
  }
  if (base) {
    KZ_TRY(std::string normalized, normalize_base(*base));
    return with_route(FixedRoute{std::move(normalized)});
  }
  KZ_TRY(auto manager, default_route_manager());
  return with_route(ManagedRoute{std::move(manager)});
}

util::Result<ServiceClient> ServiceClient::with_route(Route route, ServiceClientOptions options) {
  auto http = HttpClient::create(options.http);
  if (!http) return util::fail(std::move(http.error()).context("build service HTTP client"));
  ServiceClient client;
  client.route_ = std::move(route);
  client.http_ = std::move(*http);
  client.retry_waits_ = options.retry_waits;
  client.clock_ = options.clock ? std::move(options.clock) : system_clock();
  return client;
}

asio::awaitable<HttpResult> ServiceClient::send_current(const RequestBuilder& builder) const {
  std::string base;
  if (auto* managed = std::get_if<ManagedRoute>(&route_)) {
    base = managed->manager->snapshot().base;
  } else {
    base = std::get<FixedRoute>(route_).base;
  }
  // Named before the await: GCC 12 gives a temporary built inside a co_await expression no room
  // in the coroutine frame and writes it past the frame's end.
  HttpRequest request = builder(base);
  auto performing = http_->perform(std::move(request));
  co_return co_await std::move(performing);
}

asio::awaitable<util::Result<HttpResponse>> ServiceClient::send(std::string label,
                                                                RequestBuilder builder,
                                                                RateLimits rate_limits) const {
  // With a limit of N pauses, a request that stays rate limited goes through send_once N + 1
  // times, and the last 429 is handed back as an ordinary response, not as an error.
  for (int waited = 0;; ++waited) {
    auto sent = co_await send_once(label, builder);
    if (!sent || sent->status != 429 || rate_limits == RateLimits::Return) co_return sent;
    const std::optional<uint64_t> asked = retry_after_secs(*sent);
    const uint64_t wait = asked.value_or(uint64_t(kRateLimitDefaultWait.count()));
    // A wait above the bound ends the loop at once, even on the first answer, rather than being
    // cut down to the bound.
    if (waited >= kRateLimitWaits || wait > uint64_t(kRateLimitLongestWait.count())) {
      engine::log_line(fmt::format(
          "WARNING: rendezvous service is still rate limiting {} (429 Too Many Requests{}); giving "
          "up",
          label, asked ? fmt::format(", retry after {}s", *asked) : std::string()));
      co_return sent;
    }
    engine::log_line(fmt::format(
        "rendezvous service is rate limiting {} (429 Too Many Requests); waiting {}s as {} "
        "({}/{})",
        label, wait, asked ? "it asks" : "it gave no Retry-After", waited + 1, kRateLimitWaits));
    co_await clock_->sleep(std::chrono::seconds(wait));
  }
}

asio::awaitable<util::Result<HttpResponse>> ServiceClient::send_once(
    const std::string& label, const RequestBuilder& builder) const {
  RouteManager* manager = nullptr;
  std::shared_ptr<RouteManager> keep;
  if (auto* managed = std::get_if<ManagedRoute>(&route_)) {
    // Holds a reference of its own, so the raw pointer stays good across the awaits below.
    keep = managed->manager;
    manager = keep.get();
  }
  // The route before the first attempt. Failure of the whole run is reported against this epoch, a
  // success against the snapshot taken for its own attempt.
  RouteSnapshot start;
  if (manager) start = manager->snapshot();

  std::string kind = "transport";
  util::Error last;
  for (int attempt = 1; attempt <= kSendAttempts; ++attempt) {
    RouteSnapshot snap;
    if (manager) snap = manager->snapshot();
    HttpResult result = co_await send_current(builder);
    if (result) {
      if (manager) manager->route_succeeded(snap.epoch, snap.using_backup);
      co_return std::move(*result);
    }
    kind = transport_failure_kind(result.error());
    last = failure(label, result.error(), " failed");
    // Pauses lie between attempts only, so two waits serve three attempts; a larger kSendAttempts
    // would index past the array.
    if (attempt < kSendAttempts) co_await clock_->sleep(retry_waits_[size_t(attempt - 1)]);
  }

  if (manager) {
    if (start.using_backup) {
      manager->record_backup_failure(start.epoch, true);
    } else {
      bool moved = co_await manager->primary_failed(start.epoch, kind);
      // Even when this call did not make the switch, the manager may already be on the backup, and
      // then the extra attempt is still made.
      if (!moved) moved = manager->is_using_backup();
      if (moved) {
        HttpResult result = co_await send_current(builder);
        RouteSnapshot after = manager->snapshot();
        if (result) {
          manager->route_succeeded(after.epoch, after.using_backup);
          co_return std::move(*result);
        }
        if (after.using_backup) manager->record_backup_failure(after.epoch, true);
        last = failure(label, result.error(), " failed on the backup service");
      }
    }
  }
  co_return util::fail(std::move(last).context(label + " failed after " +
                                               std::to_string(kSendAttempts) + " attempts"));
}

}  // namespace service
