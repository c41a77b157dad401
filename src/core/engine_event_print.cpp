// Printing event lines for the desktop: only when it asked for them.
#include <cstdlib>
#include <string>

#include "core/engine_events.h"
#include "core/output.h"

namespace engine::events {

bool event_lines_wanted() {
  static const bool wanted = [] {
    const char* value = std::getenv(std::string(kEventLinesVariable).c_str());
    return value && std::string_view(value) == "1";
  }();
  return wanted;
}

bool human_lines_wanted() {
  static const bool wanted = [] {
    const char* value = std::getenv(std::string(kHumanLinesVariable).c_str());
    return !event_lines_wanted() || !value || std::string_view(value) != "0";
  }();
  return wanted;
}

void print(const Event& event) {
  if (!event_lines_wanted()) return;
  if (auto fact = item_fact_text(event); fact && gather_desktop_fact(*fact)) return;
  write_desktop_line(event_line(event));
}

}  // namespace engine::events
