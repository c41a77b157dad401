// Feeds arbitrary bytes to the readers of the maker's announcement feed and of the engine's
// announcement lines: they must refuse or accept without crashing, and a record they accept must
// write to JSON that reads back to the same record (and travel through a line unchanged).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/announcement.h"

namespace ann = update::announcement;

namespace {

void round_trip(const ann::Announcement& record) {
  auto written = ann::write_announcement(record);
  if (!written) return;  // a text that JSON cannot carry
  auto again = ann::read_announcement(*written);
  if (!again || !(*again == record)) std::abort();
  auto line = ann::announcement_line(record);
  if (!line) std::abort();
  auto back = ann::read_announcement_line("recv", *line);
  // A line may be refused for what it says (an inactive record), never for how it was written.
  if (!back) std::abort();
  if (*back && !(**back == record)) std::abort();
}

}  // namespace

// The first byte picks the reader: the feed response, one record, or an engine output line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      auto response = ann::read_announcement_response(text);
      if (!response) return 0;
      for (const auto& record : response->announcements) {
        round_trip(record);
        auto kept = ann::keep_feed_record(record, [](const std::string&) { return false; });
        if (kept) round_trip(*kept);
      }
      return 0;
    }
    case 1: {
      auto record = ann::read_announcement(text);
      if (record) round_trip(*record);
      return 0;
    }
    default: {
      auto record = ann::read_announcement_line("recv", text);
      if (record && *record) round_trip(**record);
      return 0;
    }
  }
}
