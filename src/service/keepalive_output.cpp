#include "service/keepalive_output.h"

#include "core/output.h"

namespace service {

KeepAliveOutput KeepAliveOutput::engine() {
  return {[](std::string_view line) { engine::log_line(line); },
          [](std::string line) { engine::emit_status_line(std::move(line)); },
          [](std::string_view line) { engine::write_raw_stdout_line(line); }};
}

}  // namespace service
