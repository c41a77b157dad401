// Named trace loggers for the libraries, each at the level that a list of directives
// ("warn,p2p::socket=debug") gives its target, and the one place their records are written.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

namespace util::trace {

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

// Writes formatted records; false when the bytes could not be written.
using Writer = bool (*)(std::string_view bytes);

// Sets the filter of every logger, made before or after, and where records go. Only the first call
// counts; before it, loggers drop everything below "warn" and write to standard error.
void install(const Filter& filter, Writer writer);

// The logger of one target.
std::shared_ptr<spdlog::logger> logger(std::string_view target);

}  // namespace util::trace
