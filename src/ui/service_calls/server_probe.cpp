/*
 * Times one GET to each of two servers and delivers the pair either as a return value, with
 * `probe_servers` blocking, or as an event from a started task. Both ways share `probe_pair`,
 * where failures stay as -1 in the result.
 */
#include "ui/service_calls/server_probe.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <system_error>
#include <tuple>
#include <utility>

#include "service/http.h"
#include "service/settings.h"
#include "update/update_http.h"
#include "util/asio.h"
#include "util/runtime.h"

namespace ui {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Parameters are taken by value so that they live in the coroutine frame across the suspension.
asio::awaitable<int32_t> probe_one(std::shared_ptr<service::HttpClient> client, std::string base) {
  auto started = SteadyClock::now();
  service::HttpRequest request;
  request.url = base + "/announcements";
  // Only the head counts; the body is not read.
  request.body_sink = [](const service::HttpResponse&, std::string_view) { return false; };
  service::HttpResult result = co_await client->perform(std::move(request));
  if (!result || result->status < 200 || result->status > 299) co_return -1;
  // Fractions are cut off: 12.9 ms gives 12, and an answer within the first millisecond gives 0,
  // still distinct from -1.
  auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started).count();
  // Clamped before narrowing, so that a long wait cannot turn into a negative number.
  co_return int32_t(std::min<int64_t>(elapsed, std::numeric_limits<int32_t>::max()));
}

asio::awaitable<ServerProbeResult> probe_pair(std::string primary, std::string backup) {
  using namespace asio::experimental::awaitable_operators;
  ServerProbeResult result;
  service::HttpSettings settings;
  settings.request_timeout = kServerProbeTimeout;
  settings.connect_timeout = kServerProbeTimeout;
  auto client = service::HttpClient::create(std::move(settings));
  // Without a client neither server is asked and both values stay -1.
  if (!client) co_return result;
  // `&&` runs both probes concurrently and yields their values in operand order: 80 ms and a 404
  // give {80, -1}. It cancels the other side on an exception, which is why an HTTP failure is
  // returned as -1.
  std::tie(result.primary, result.backup) =
      co_await (probe_one(*client, std::move(primary)) && probe_one(*client, std::move(backup)));
  co_return result;
}

asio::awaitable<void> probe_and_report(EventQueueHandle events, std::string primary,
                                       std::string backup) {
  ServerProbeResult result = co_await probe_pair(std::move(primary), std::move(backup));
  push_event(events, UiEvent::ServerProbe{result.primary, result.backup});
}

}  // namespace

ServerProbeBases server_probe_bases() {
  return {std::string(service::builtin_primary_base()),
          std::string(service::builtin_backup_base())};
}

ServerProbeResult probe_servers(const std::string& primary_base, const std::string& backup_base) {
  try {
    return rt::block_on(probe_pair(primary_base, backup_base));
  } catch (const std::system_error&) {
    // The caller sees the same -1 pair as when neither server answers.
    return ServerProbeResult{};
  }
}

util::Result<void> start_server_probe(const EventQueueHandle& events, std::string primary_base,
                                      std::string backup_base) {
  // The task outlives this call, so its frame holds its own queue handle and addresses.
  return update::start_on_runtime(
      probe_and_report(events, std::move(primary_base), std::move(backup_base)));
}

}  // namespace ui
