/*
 * Turns an exception caught by the handler guards into one lifecycle log line.
 */
#include "ui/windows/handler_guard.h"

#include <string>

#include "ui/logs/lifecycle_log.h"

namespace ui {

void log_failed_handler(std::string_view handler, std::string_view why) {
  ui_lifecycle_log("handler " + std::string(handler) + " failed: " + std::string(why));
}

}  // namespace ui
