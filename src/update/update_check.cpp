/*
 * Asks the update server for its manifest and turns the answer into an update, no update, or an
 * error text. `fetch_latest_update` returns errors with the failed step as context, and
 * `check_and_report` flattens them into one outcome for the callback.
 */
#include "update/update_check.h"

#include <system_error>

#include "update/update_http.h"

namespace update {

asio::awaitable<util::Result<std::optional<UpdateInfo>>> fetch_latest_update(UpdateServer server) {
  auto client = make_update_client(kUpdateCheckTimeout, server);
  if (!client)
    co_return util::fail(std::move(client.error()).context("create update check client"));
  service::HttpRequest request;
  request.url = "https://" + server.host + std::string(kManifestPath);
  // Copied because the request is moved into `perform`, while the status error still needs the
  // address.
  std::string url = request.url;
  auto performing = (*client)->perform(std::move(request));
  service::HttpResult answer = co_await std::move(performing);
  if (!answer) {
    co_return util::fail(
        util::Error(answer.error().message).context("request latest update manifest"));
  }
  if (answer->status >= 400 && answer->status <= 599) {
    co_return util::fail(util::Error(status_error_text(answer->status, url))
                             .context("latest update manifest returned an error"));
  }
  if (answer->body_error) {
    co_return util::fail(util::Error("error decoding response body: " + *answer->body_error)
                             .context("parse latest update manifest"));
  }
  // The first parse reports failure without throwing. Only bad input is parsed again, this time
  // with exceptions, to obtain the parser's message for the error.
  nlohmann::json manifest = nlohmann::json::parse(answer->body, nullptr, false);
  if (manifest.is_discarded()) {
    try {
      manifest = nlohmann::json::parse(answer->body);
    } catch (const nlohmann::json::exception& e) {
      co_return util::fail(util::Error(e.what()).context("parse latest update manifest"));
    }
  }
  auto running = parse_semver(kRunningVersion);
  if (!running) {
    co_return util::fail(std::move(running.error())
                             .context("current application version is not semantic versioning"));
  }
  co_return parse_update_manifest(manifest, running_platform(), *running, server);
}

namespace {

asio::awaitable<void> check_and_report(std::function<void(UpdateCheckOutcome)> report,
                                       UpdateServer server) {
  UpdateCheckOutcome outcome;
  // Stays empty when the fetch throws, which sets that case apart from an error the fetch
  // returned.
  std::optional<util::Result<std::optional<UpdateInfo>>> result;
  try {
    result = co_await fetch_latest_update(std::move(server));
  } catch (const std::exception&) {
  }
  if (!result) {
    outcome.error = "update check ended without a result";
  } else if (*result) {
    // May move an empty optional: then both fields stay unset, which means the running version is
    // current.
    outcome.update = std::move(**result);
  } else {
    outcome.error = result->error().chain();
  }
  // Stands outside the `try`, so an exception from the callback is not swallowed as a failed
  // check.
  report(std::move(outcome));
}

}  // namespace

util::Result<void> start_update_check(std::function<void(UpdateCheckOutcome)> report,
                                      UpdateServer server) {
  return start_on_runtime(check_and_report(std::move(report), std::move(server)));
}

}  // namespace update
