// Feeds arbitrary lines to the desktop's reader of engine event lines: it must refuse or accept
// without crashing, and an event it accepts must write one line, unchanged by the trimming the
// desktop's reader applies, that reads back to the same event; the facts of a line, folded into
// runs again, stand for the same facts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/engine_events.h"
#include "util/encoding.h"

namespace events = engine::events;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  auto read = events::read_event_line(line);
  if (!read || !*read) return 0;
  const std::string written = events::event_line(**read);
  if (written.find('\n') != std::string::npos || util::trim(written) != written) std::abort();
  auto again = events::read_event_line(written);
  if (!again || !*again || !(**again == **read)) std::abort();
  // The facts a line stands for, folded into runs as the engine folds them, stand for the same.
  if (const auto* facts = std::get_if<events::ItemFacts>(&**read)) {
    const auto each = events::unfolded(facts->facts);
    std::vector<events::ItemFacts::Fact> folded;
    for (const auto& fact : each) events::append_folded(folded, fact);
    if (events::unfolded(folded) != each) std::abort();
  }
  return 0;
}
