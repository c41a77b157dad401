// The engine's two line writers: log lines (sanitised, tagged with the desktop request, copied to
// the log file and the in-process broadcast) and plain status lines.
#pragma once

#include <sys/stat.h>
#include <cstdint>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/broadcast.h"

namespace engine {

// One printed line, as the in-process broadcast carries it.
struct AndroidLogEvent {
  std::string line;
  int64_t transfer_id = 0;
  uint64_t request_id = 0;
};

using LogEventChannel = util::Broadcast<AndroidLogEvent>;

// Prints one log line. Never fails.
void log_line(std::string_view text);
// Log lines printed together, each as log_line prints it: sanitised and tagged as it is added,
// and all of them written to each destination in one piece by write() or when the group ends. A
// small item's lines leave this way, with one lock and one copy per destination instead of one per
// line. Lines of one task keep their order as long as the task prints nothing else in between.
class LogLineGroup {
 public:
  LogLineGroup() = default;
  ~LogLineGroup();
  LogLineGroup(const LogLineGroup&) = delete;
  LogLineGroup& operator=(const LogLineGroup&) = delete;
  void add(std::string_view text);
  // A "saved item: " line from its three fields, as log_saved_item_line prints it.
  void add_saved_item(std::string_view kind, std::string_view path, std::string_view destination);
  void write();

 private:
  // Puts the request tag of a new line into the standard output bytes; returns where its text
  // will begin.
  size_t start_line();
  // Copies the text that follows `line_at` to the log file's bytes and the broadcast's events
  // (each only while it has a taker) and ends the line.
  void end_line(size_t line_at);
  std::string stdout_bytes_;
  std::string file_bytes_;
  std::vector<AndroidLogEvent> events_;
};
// The sanitised form of a line.
std::string safe_log_line(std::string_view text);
// The escaped form of one field of a "saved item: " line.
std::string encode_saved_item_log_field(std::string_view field);
// Prints a "saved item: " line from its three fields, each escaped on its own: a TAB inside a
// name stays inside its field instead of being read as a separator.
void log_saved_item_line(std::string_view kind, std::string_view path,
                         std::string_view destination);
// Prints one status line: standard output and the broadcast only, never tagged or sanitised.
void emit_status_line(std::string text);
// Writes a line straight to standard output (no tag, no log file, no broadcast).
void write_raw_stdout_line(std::string_view text);
// Writes a line for the desktop to standard output, tagged with the desktop request of the
// running task like a log line; never into the log file or the broadcast.
void write_desktop_line(std::string_view text);
// While one lives, what is written to standard output (by any task) is gathered and written out
// in few writes: at flush(), when the last one ends, whenever 64 KiB are waiting and once the
// oldest waiting line is 250 ms old, whatever the holder is doing. Lines and their order stay as
// they are; only the number of writes falls. The holder flushes before it waits for anything that
// may take long, so such lines go out at once.
class GatheredOutput {
 public:
  GatheredOutput();
  ~GatheredOutput();
  GatheredOutput(const GatheredOutput&) = delete;
  GatheredOutput& operator=(const GatheredOutput&) = delete;
  // Writes out what is gathered so far, whoever gathers it.
  static void flush();
};
// The process-wide LOG_EVENTS broadcast (capacity 2048), created on first use.
LogEventChannel& log_event_sender();

// Why an opened regular file must not become the log (it holds what the command works on), or
// empty when it may. `created` tells whether the open created the file.
using LogFileCheck =
    std::function<std::string(const std::string& path, const struct stat& opened, bool created)>;

// Opens the log file that "--log" names. The first file that opens becomes LOG_FILE and true is
// returned; later files are created empty and closed. Nothing is cut short before `check` has
// passed the file, a FIFO nobody reads is refused at once instead of waiting for a reader, and a
// refused file that the open created is removed again. A failure prints the warning on standard
// error and returns false.
bool open_log_file(const std::string& path, const LogFileCheck& check = {});
bool has_log_file();

// Trace output: to the log file when there is one, else to standard error. Returns false when the
// bytes could not be written.
bool trace_write(std::string_view bytes);

// The request tag of the running task, as the reader of engine output needs to parse it.
inline constexpr std::string_view kDesktopRequestPrefix = "KAVRI_DESKTOP_REQUEST";

// Task-local ids of the running task.
uint64_t current_android_request_id();
std::optional<int64_t> current_android_transfer_id();

// A new request id: the larger of the previous id plus one and the current Unix time in
// microseconds.
uint64_t zori_transfer_request_id();

}  // namespace engine
