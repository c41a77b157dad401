// Where the keep-alive tasks of a long-running receiver print: log lines, status lines and plain
// standard-output lines, the engine's writers unless a test collects them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace service {

struct KeepAliveOutput {
  std::function<void(std::string_view)> log;  // engine::log_line
  std::function<void(std::string)> status;    // engine::emit_status_line
  std::function<void(std::string_view)> raw;  // engine::write_raw_stdout_line
  static KeepAliveOutput engine();
};

// Makes the ticket to publish from the endpoint's current address (with the manual forward
// candidates of the bind port), afresh for every request.
using TicketSource = std::function<std::string()>;

}  // namespace service
