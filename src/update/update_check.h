// The update check: fetches the manifest for the running platform and tells whether a newer
// version exists, on a short-lived thread of its own that reports exactly one outcome.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "update/update_manifest.h"
#include "util/asio.h"
#include "util/error.h"

namespace update {

inline constexpr std::chrono::seconds kUpdateCheckTimeout{15};

// Exactly one of three: an update, neither (the running version is current), or an error text.
struct UpdateCheckOutcome {
  std::optional<UpdateInfo> update;
  std::optional<std::string> error;
};

asio::awaitable<util::Result<std::optional<UpdateInfo>>> fetch_latest_update(
    UpdateServer server = UpdateServer::official());

// Starts the thread "kavri-zori-update-check", which runs one check on a private single-threaded
// runtime and hands the outcome to `report` on that thread. Fails only when the thread cannot be
// started; then `report` is never called.
util::Result<void> start_update_check(std::function<void(UpdateCheckOutcome)> report,
                                      UpdateServer server = UpdateServer::official());

}  // namespace update
