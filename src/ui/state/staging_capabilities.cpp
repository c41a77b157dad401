// The staging service's capability query, at most one at a time, on a thread of its own with a
// private async runtime; its answer comes back through the event queue.
#include <optional>
#include <string>

#include "staging/api.h"
#include "ui/service_calls/private_runtime.h"
#include "ui/state/app_state.h"
#include "util/encoding.h"

namespace ui {

namespace {

UiEvent::StagingCapabilitiesChecked query_capabilities(std::optional<std::string> rendezvous) {
  UiEvent::StagingCapabilitiesChecked checked;
  auto result = run_on_private_runtime(staging::fetch_capabilities(std::move(rendezvous)), "");
  if (result)
    checked.capabilities = std::move(*result);
  else
    checked.error = result.error().chain();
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
  bool started =
      workers->start("kavri-zori-staging-capabilities",
                     [events = events, rendezvous = std::move(rendezvous)](std::stop_token) {
                       push_event(events, query_capabilities(rendezvous));
                     });
  if (!started) {
    // Nothing will answer: the query is tried again in a minute.
    staging_capabilities_running = false;
    staging_capabilities_due = now() + std::chrono::seconds(60);
  }
}

}  // namespace ui
