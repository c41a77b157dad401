// The staging service's capability query, at most one at a time, on a thread of its own with a
// private async runtime; its answer comes back through the event queue.
#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "staging/api.h"
#include "ui/state/app_state.h"
#include "update/update_http.h"
#include "util/asio.h"
#include "util/encoding.h"

namespace ui {

namespace {

UiEvent::StagingCapabilitiesChecked query_capabilities(std::optional<std::string> rendezvous) {
  UiEvent::StagingCapabilitiesChecked checked;
  try {
    asio::io_context io(1);
    std::optional<util::Result<staging::StagingCapabilities>> result;
    std::string failure = "staging capabilities query ended without a result";
    asio::co_spawn(io, staging::fetch_capabilities(std::move(rendezvous)),
                   [&](std::exception_ptr error, util::Result<staging::StagingCapabilities> value) {
                     if (!error) {
                       result = std::move(value);
                       return;
                     }
                     try {
                       std::rethrow_exception(error);
                     } catch (const std::exception& e) {
                       failure = e.what();
                     } catch (...) {
                     }
                   });
    io.run();
    if (!result) {
      checked.error = failure;
    } else if (*result) {
      checked.capabilities = std::move(**result);
    } else {
      checked.error = result->error().chain();
    }
  } catch (const std::system_error& e) {
    checked.error = e.what();
  }
  return checked;
}

}  // namespace

void AppState::refresh_staging_capabilities(bool forced) {
  if (staging_capabilities_running) return;
  if (!forced && now() < staging_capabilities_due) return;
  staging_capabilities_running = true;
  staging_capabilities_due = now() + std::chrono::seconds(600);

  std::string url = setting("sendRendezvous");
  std::optional<std::string> rendezvous;
  if (!util::trim(url).empty()) rendezvous = std::move(url);
  auto started = update::start_named_thread("kavri-zori-staging-capabilities",
                                            [events = events, rendezvous = std::move(rendezvous)] {
                                              push_event(events, query_capabilities(rendezvous));
                                            });
  if (!started) {
    // Nothing will answer: the query is tried again in a minute.
    staging_capabilities_running = false;
    staging_capabilities_due = now() + std::chrono::seconds(60);
  }
}

}  // namespace ui
