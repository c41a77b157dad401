// Printing event lines for the desktop: only when it asked for them.
#include <cstdlib>
#include <string>

#include "core/engine_events.h"
#include "core/gathered_facts.h"
#include "core/output.h"

namespace engine::events {

namespace {

// Whether the environment sets `variable` to exactly `value`.
bool environment_says(std::string_view variable, std::string_view value) {
  const char* set = std::getenv(std::string(variable).c_str());
  return set && std::string_view(set) == value;
}

}  // namespace

bool event_lines_wanted() {
  static const bool wanted = environment_says(kEventLinesVariable, "1");
  return wanted;
}

bool human_lines_wanted() {
  static const bool wanted = !event_lines_wanted() || !environment_says(kHumanLinesVariable, "0");
  return wanted;
}

void print(const Event& event) {
  if (!event_lines_wanted()) return;
  if (auto fact = item_fact_of(event); fact && gather_desktop_fact(std::move(*fact))) return;
  write_desktop_line(event_line(event));
}

}  // namespace engine::events
