// Feeds arbitrary text to the reader of the desktop's history file: whatever another program (or
// an earlier version) wrote there, reading must not crash, must keep at most the newest 500
// records under unique ids, and the records read must write to a file that reads back to the same
// records with nothing left to repair.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "ui/history/history_file.h"
#include "util/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The file is read only when it is UTF-8 (anything else is set aside unread).
  if (!utf8::is_valid(text)) return 0;
  const ui::LoadedHistory loaded = ui::parse_history_text(text);
  if (loaded.records.size() > ui::kHistoryLimit) std::abort();
  std::set<std::string> ids;
  for (const auto& record : loaded.records) {
    if (!ids.insert(record.id).second) std::abort();
  }
  const ui::LoadedHistory again = ui::parse_history_text(ui::history_file_text(loaded.records));
  if (again.repaired || again.records != loaded.records) std::abort();
  return 0;
}
