// The port mapper's log target.
#pragma once

#include <memory>

#include <spdlog/spdlog.h>

namespace port_mapping {
spdlog::logger& log();
}  // namespace port_mapping
