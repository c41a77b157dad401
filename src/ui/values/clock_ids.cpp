#include "ui/values/clock_ids.h"

#include <unistd.h>

#include <chrono>
#include <ctime>

#include <fmt/format.h>

namespace ui {

namespace {

std::tm local_tm(std::time_t seconds) {
  std::tm out{};
  localtime_r(&seconds, &out);
  return out;
}

std::string format_tm(const std::tm& tm, const char* pattern) {
  char buffer[64];
  size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
  return std::string(buffer, n);
}

}  // namespace

uint64_t now_millis() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::string new_id() {
  uint64_t counter = ZORI_ID.fetch_add(1);
  return fmt::format("{:x}-{:x}-{:x}", now_millis(), unsigned(::getpid()), counter);
}

std::string timestamp_for_file() {
  return format_tm(local_tm(std::time(nullptr)), "%Y%m%d-%H%M%S");
}

size_t format_log_time(char* out, size_t capacity) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm tm = local_tm(now.tv_sec);
  size_t n = std::strftime(out, capacity, "%Y-%m-%d %H:%M:%S", &tm);
  if (n == 0 || n + 5 > capacity) return n;
  long millis = now.tv_nsec / 1000000;
  out[n++] = '.';
  out[n++] = char('0' + millis / 100);
  out[n++] = char('0' + millis / 10 % 10);
  out[n++] = char('0' + millis % 10);
  out[n] = '\0';
  return n;
}

std::string log_time_text() {
  char buffer[64];
  return std::string(buffer, format_log_time(buffer, sizeof buffer));
}

}  // namespace ui
