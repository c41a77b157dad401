// Handlers that Qt's event loop runs (window callbacks, timers, event filters, dialog results):
// an exception must not cross the toolkit's frames, so it stops in the handler, and the lifecycle
// log names the handler and the reason.
#pragma once

#include <string_view>
#include <utility>

#include "util/guarded_call.h"

namespace ui {

void log_failed_handler(std::string_view handler, std::string_view why);

template <typename Body>
void run_handler(std::string_view handler, Body&& body) noexcept {
  util::run_guarded(std::forward<Body>(body),
                    [handler](std::string_view why) { log_failed_handler(handler, why); });
}

// For a handler that answers: `fallback` when it throws.
template <typename R, typename Body>
R call_handler(std::string_view handler, R fallback, Body&& body) noexcept {
  return util::call_guarded(std::move(fallback), std::forward<Body>(body),
                            [handler](std::string_view why) { log_failed_handler(handler, why); });
}

}  // namespace ui
