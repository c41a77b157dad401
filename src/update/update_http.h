// The HTTP client of the update check and download: one total time-out per request (no separate
// connect time-out), the updater's user agent, redirects not followed, the server's trust anchors.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "service/http.h"
#include "update/update_manifest.h"
#include "util/asio.h"
#include "util/error.h"

namespace update {

util::Result<std::shared_ptr<service::HttpClient>> make_update_client(
    std::chrono::milliseconds total_timeout, const UpdateServer& server);

// The status failure of an answer: "HTTP status client error (404 Not Found) for url (...)".
std::string status_error_text(long status, std::string_view url);

// Runs `task` on the runtime with no request ids. Nothing waits for it: its end is its report.
// Fails only when the runtime's threads cannot be started; then `task` never runs.
util::Result<void> start_on_runtime(asio::awaitable<void> task);

}  // namespace update
