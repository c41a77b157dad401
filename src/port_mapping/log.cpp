#include "port_mapping/log.h"

#include "engine/trace.h"

namespace port_mapping {
spdlog::logger& log() {
  static std::shared_ptr<spdlog::logger> logger = engine::trace::logger("port_mapping");
  return *logger;
}
}  // namespace port_mapping
