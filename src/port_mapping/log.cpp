#include "port_mapping/log.h"

#include "util/trace.h"

namespace port_mapping {
spdlog::logger& log() {
  static std::shared_ptr<spdlog::logger> logger = util::trace::logger("port_mapping");
  return *logger;
}
}  // namespace port_mapping
