// Structured trace output for the engine's libraries, filtered by KAVRI_TRACE directives
// ("warn,p2p::socket=debug") and written to the log file, or standard error without one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine::trace {

// The default directive list when KAVRI_TRACE is unset.
extern const char* const kDefaultFilter;

class Filter {
 public:
  // Comma-separated items, each "target=level" or a bare level; none on a syntax error.
  static std::optional<Filter> parse(std::string_view text);
  // The level for a target: the longest directive target that prefixes it (at a "::" boundary).
  spdlog::level::level_enum level_for(std::string_view target) const;

 private:
  struct Directive {
    std::string target;  // empty: every target
    spdlog::level::level_enum level;
  };
  std::vector<Directive> directives_;
};

// Installs the trace output (once) and prints "diagnostics: trace filter=...".
void init_tracing();

// The logger of one target; usable before init_tracing (it then drops everything below "warn").
std::shared_ptr<spdlog::logger> logger(std::string_view target);

}  // namespace engine::trace
