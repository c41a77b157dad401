// Feeds arbitrary lines to the desktop's reader of engine event lines: it must refuse or accept
// without crashing, and an event it accepts must write a line that reads back to the same event.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/engine_events.h"

namespace events = engine::events;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  auto read = events::read_event_line(line);
  if (!read || !*read) return 0;
  auto again = events::read_event_line(events::event_line(**read));
  if (!again || !*again || !(**again == **read)) std::abort();
  return 0;
}
