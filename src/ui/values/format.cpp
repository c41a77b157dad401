#include "ui/values/format.h"

#include <fmt/format.h>

#include <ctime>

#include "util/utf8.h"

namespace ui {

std::string format_bytes(uint64_t count) {
  if (count < 1024) return fmt::format("{} B", count);
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(count) / 1024.0;
  size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  return fmt::format("{:.1f} {}", value, kUnits[unit]);
}

std::string format_timestamp(int64_t millis, bool with_date) {
  // Seconds rounded towards minus infinity, so -1 ms is the last second before the epoch.
  int64_t seconds = millis / 1000 - (millis % 1000 < 0 ? 1 : 0);
  std::tm local{};
  std::time_t instant = static_cast<std::time_t>(seconds);
  if (!localtime_r(&instant, &local)) {
    instant = std::time(nullptr);
    localtime_r(&instant, &local);
  }
  char buffer[64];
  size_t n = std::strftime(buffer, sizeof buffer, with_date ? "%Y-%m-%d %H:%M" : "%H:%M", &local);
  return std::string(buffer, n);
}

std::string safe_display_filename(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char32_t c : utf8::decode_lossy(name)) {
    if (utf8::is_control(c) || utf8::is_bidi_or_format(c))
      out += fmt::format("\\u{{{:04X}}}", static_cast<uint32_t>(c));
    else
      utf8::append(out, c);
  }
  return out;
}

}  // namespace ui
