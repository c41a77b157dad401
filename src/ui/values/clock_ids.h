// Wall-clock milliseconds, process-unique text ids and local time stamps of the desktop code.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ui {

// The counter behind the third part of every id; the first id of a process takes 1.
inline std::atomic<uint64_t> ZORI_ID{1};

// Milliseconds since the Unix epoch; 0 when the clock is before the epoch.
uint64_t now_millis();
// Milliseconds, process id and counter in lower-case hex joined by "-".
std::string new_id();
// Local time as "%Y%m%d-%H%M%S", for file names.
std::string timestamp_for_file();
// Local time as "%Y-%m-%d %H:%M:%S" and milliseconds after a dot, the time of log lines.
std::string log_time_text();
// The same into `out` without allocating (usable while the process is crashing); returns the
// length written, at most `capacity` - 1.
size_t format_log_time(char* out, size_t capacity);

}  // namespace ui
