/*
 * Builds a time-stamped line for a drag-and-drop message and, as a separate step, appends a line
 * to the log under the data folder, giving up silently when the folder or file cannot be opened.
 */
#include "ui/logs/drag_drop_log.h"

#include <fcntl.h>
#include <unistd.h>

#include "ui/values/clock_ids.h"

namespace ui {

std::string drag_drop_log_line(std::string_view message) {
  std::string line = log_time_text();
  line += " [drag-drop] ";
  line += message;
  return line;
}

void append_drag_drop_log_file(const std::filesystem::path& data_dir, std::string_view line) {
  std::filesystem::path logs = data_dir / "logs";
  std::error_code ec;
  std::filesystem::create_directories(logs, ec);
  if (ec) return;
  std::filesystem::path file = logs / "kavri-zori-ui-dragdrop.log";
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  std::string text(line);
  // The line end joins the text before the write, so both go out in one call.
  text += '\n';
  ssize_t ignored = ::write(fd, text.data(), text.size());
  (void)ignored;
  ::close(fd);
}

}  // namespace ui
