#include "core/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "util/runtime.h"
#include "util/utf8.h"

namespace engine {
namespace {

// The sanitised set: control characters and the bidirectional/format characters.
bool in_sanitised_set(char32_t c) {
  return utf8::is_control(c) || utf8::is_bidi_or_format(c);
}

std::mutex& stdout_mutex() {
  static std::mutex m;
  return m;
}

// Writes the whole buffer to a descriptor; a write that makes no progress ends it.
bool write_fd_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

// Standard output gathered while a GatheredOutput lives; under stdout_mutex().
struct Gathering {
  int holders = 0;
  std::string bytes;
};

constexpr size_t kGatherLimit = 64 * 1024;

Gathering& gathering() {
  static Gathering g;
  return g;
}

void write_stdout(std::string_view bytes) {
  std::lock_guard lock(stdout_mutex());
  Gathering& g = gathering();
  if (g.holders == 0) {
    write_fd_all(STDOUT_FILENO, bytes);
    return;
  }
  g.bytes.append(bytes);
  if (g.bytes.size() >= kGatherLimit) {
    write_fd_all(STDOUT_FILENO, g.bytes);
    g.bytes.clear();
  }
}

void flush_gathered_locked() {
  Gathering& g = gathering();
  if (g.bytes.empty()) return;
  write_fd_all(STDOUT_FILENO, g.bytes);
  g.bytes.clear();
}

// The log file: one buffered writer under a mutex, set once. Each line is written out at once, so
// the buffer only gathers the pieces of one line.
struct LogFile {
  std::mutex mutex;
  int fd = -1;
  std::string buffer;
};

std::atomic<LogFile*> log_file_slot{nullptr};

bool log_file_write(std::string_view bytes) {
  LogFile* file = log_file_slot.load(std::memory_order_acquire);
  if (!file) return false;
  std::lock_guard lock(file->mutex);
  file->buffer.append(bytes);
  bool ok = write_fd_all(file->fd, file->buffer);
  file->buffer.clear();
  return ok;
}

}  // namespace

std::string encode_saved_item_log_field(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size();) {
    auto [c, len] = utf8::decode_at(field, i);
    if (c == '%') {
      out += "%25";
    } else if (in_sanitised_set(c)) {
      out += fmt::format("%u{:04X}", uint32_t(c));
    } else {
      out.append(field.substr(i, len));
    }
    i += len;
  }
  return out;
}

namespace {

constexpr std::string_view kSavedItemPrefix = "saved item: ";

std::string saved_item_line(std::string_view kind, std::string_view path,
                            std::string_view destination) {
  std::string out(kSavedItemPrefix);
  out += encode_saved_item_log_field(kind);
  out += '\t';
  out += encode_saved_item_log_field(path);
  out += '\t';
  out += encode_saved_item_log_field(destination);
  return out;
}

}  // namespace

std::string safe_log_line(std::string_view text) {
  if (text.starts_with(kSavedItemPrefix)) {
    std::string_view rest = text.substr(kSavedItemPrefix.size());
    size_t tab1 = rest.find('\t');
    if (tab1 != std::string_view::npos) {
      size_t tab2 = rest.find('\t', tab1 + 1);
      if (tab2 != std::string_view::npos) {
        return saved_item_line(rest.substr(0, tab1), rest.substr(tab1 + 1, tab2 - tab1 - 1),
                               rest.substr(tab2 + 1));
      }
    }
  }
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto [c, len] = utf8::decode_at(text, i);
    if (c != '\t' && in_sanitised_set(c)) {
      out += fmt::format("\\u{{{:04X}}}", uint32_t(c));
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return out;
}

GatheredOutput::GatheredOutput() {
  std::lock_guard lock(stdout_mutex());
  ++gathering().holders;
}

GatheredOutput::~GatheredOutput() {
  std::lock_guard lock(stdout_mutex());
  if (--gathering().holders == 0) flush_gathered_locked();
}

void GatheredOutput::flush() {
  std::lock_guard lock(stdout_mutex());
  flush_gathered_locked();
}

LogEventChannel& log_event_sender() {
  static LogEventChannel* channel = new LogEventChannel(2048);
  return *channel;
}

namespace {

// The three destinations of a log line that is already sanitised.
void write_log_line(std::string line) {
  const rt::TaskLocals& locals = rt::current_locals();
  if (locals.desktop_request_id) {
    write_stdout(
        fmt::format("{}\t{}\t{}\n", kDesktopRequestPrefix, *locals.desktop_request_id, line));
  } else {
    write_stdout(line + "\n");
  }
  log_file_write(line + "\n");
  uint64_t request_id = locals.desktop_request_id.value_or(locals.android_request_id.value_or(0));
  log_event_sender().send(
      AndroidLogEvent{std::move(line), locals.android_transfer_id.value_or(0), request_id});
}

}  // namespace

void log_line(std::string_view text) {
  write_log_line(safe_log_line(text));
}

void log_saved_item_line(std::string_view kind, std::string_view path,
                         std::string_view destination) {
  write_log_line(saved_item_line(kind, path, destination));
}

void emit_status_line(std::string text) {
  write_stdout(text + "\n");
  const rt::TaskLocals& locals = rt::current_locals();
  log_event_sender().send(AndroidLogEvent{std::move(text), locals.android_transfer_id.value_or(0),
                                          locals.android_request_id.value_or(0)});
}

void write_raw_stdout_line(std::string_view text) {
  write_stdout(std::string(text) + "\n");
}

void write_desktop_line(std::string_view text) {
  if (const auto& request = rt::current_locals().desktop_request_id)
    write_stdout(fmt::format("{}\t{}\t{}\n", kDesktopRequestPrefix, *request, text));
  else
    write_stdout(std::string(text) + "\n");
}

namespace {

bool warn_log_file(const std::string& path, std::string_view reason) {
  write_fd_all(STDERR_FILENO,
               fmt::format("WARNING: cannot create log file {}: {}\n", path, reason));
  return false;
}

}  // namespace

bool open_log_file(const std::string& path, const LogFileCheck& check) {
  // Non-blocking, so that a FIFO without a reader fails at once instead of holding the start.
  constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool created = true;
  int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::open(path.c_str(), kFlags);
  }
  if (fd < 0) {
    int err = errno;
    return warn_log_file(path, err == ENXIO ? "nothing reads from it" : std::strerror(err));
  }
  auto refuse = [&](std::string_view reason) {
    ::close(fd);
    if (created) ::unlink(path.c_str());
    return warn_log_file(path, reason);
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return refuse(std::strerror(errno));
  if (S_ISREG(st.st_mode)) {
    if (check) {
      std::string reason = check(path, st, created);
      if (!reason.empty()) return refuse(reason);
    }
  } else if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
    return refuse("not a file, FIFO or character device");
  }
  static std::mutex set_mutex;
  std::lock_guard lock(set_mutex);
  if (S_ISREG(st.st_mode) && !created && ::ftruncate(fd, 0) != 0) {
    return refuse(std::strerror(errno));
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (log_file_slot.load()) {
    ::close(fd);
    return false;
  }
  auto* file = new LogFile();
  file->fd = fd;
  file->buffer.reserve(8192);
  log_file_slot.store(file, std::memory_order_release);
  log_line("logging to " + path);
  return true;
}

bool has_log_file() {
  return log_file_slot.load(std::memory_order_acquire) != nullptr;
}

bool trace_write(std::string_view bytes) {
  if (!has_log_file()) return write_fd_all(STDERR_FILENO, bytes);
  return log_file_write(bytes);
}

uint64_t current_android_request_id() {
  return rt::current_locals().android_request_id.value_or(0);
}

std::optional<int64_t> current_android_transfer_id() {
  return rt::current_locals().android_transfer_id;
}

uint64_t zori_transfer_request_id() {
  static std::atomic<uint64_t> last{0};
  auto now = std::chrono::system_clock::now().time_since_epoch();
  int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  uint64_t now_us = micros > 0 ? uint64_t(micros) : 0;
  uint64_t previous = last.load();
  for (;;) {
    uint64_t next = previous == UINT64_MAX ? UINT64_MAX : previous + 1;
    if (now_us > next) next = now_us;
    if (last.compare_exchange_weak(previous, next)) return next;
  }
}

}  // namespace engine
