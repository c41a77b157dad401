#include "core/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "core/engine_events.h"
#include "core/gathered_facts.h"
#include "core/logged_lines.h"
#include "util/runtime.h"
#include "util/utf8.h"

namespace engine {
namespace {

// The sanitised set: control characters and the bidirectional/format characters.
bool in_sanitised_set(char32_t c) {
  return utf8::is_control(c) || utf8::is_bidi_or_format(c);
}

// A byte that stands for itself in a sanitised line: printable ASCII or TAB.
bool is_plain_ascii(char b) {
  auto u = static_cast<unsigned char>(b);
  return (u >= 0x20 && u < 0x7F) || u == '\t';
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

// Standard output gathered while a GatheredOutput lives; under stdout_mutex(). A reader of the
// engine's lines (a person at a terminal, the desktop through a pipe) must not wait long for them,
// however slowly the transfer goes: no line stays gathered longer than kGatherWait. A flusher
// thread, started by the first holder and stopped by the last, writes out what has waited that
// long even when no further line comes.
struct Gathering {
  int holders = 0;
  std::string bytes;
  // The facts of the item-facts line being gathered, about how many bytes they take, and the
  // request tag they came with: the line goes into `bytes` before any other event line and at
  // each write-out.
  std::vector<engine::events::ItemFacts::Fact> facts;
  size_t facts_bytes = 0;
  std::string facts_tag;
  std::chrono::steady_clock::time_point since;  // when the oldest gathered line was written
  uint64_t generation = 0;                      // tells a stopped flusher that it is stopped
  std::condition_variable wake;
  std::thread flusher;
};

constexpr size_t kGatherLimit = 64 * 1024;
constexpr auto kGatherWait = std::chrono::milliseconds(250);

// Never destroyed: a process that exits while output is gathered must not meet a running thread
// in a destructor.
Gathering& gathering() {
  static Gathering* g = new Gathering;
  return *g;
}

// The lines a desktop that logs nothing would only log, told in the order in which the lines
// leave (as its reader takes them), so that the first line of each request is still the one it
// sees first; under stdout_mutex().
LoggedLineFilter& desktop_filter() {
  static LoggedLineFilter* filter = new LoggedLineFilter;
  return *filter;
}

// `bytes` (whole lines) as standard output carries them: all of them, or for a desktop that logs
// nothing only those it acts on (then in `kept`).
std::string_view leaving_lines_locked(std::string_view bytes, std::string& kept) {
  if (events::human_lines_wanted()) return bytes;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    size_t stop = end == std::string_view::npos ? bytes.size() : end + 1;
    std::string_view line = bytes.substr(start, stop - start);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (desktop_filter().acted_on(line)) kept.append(bytes.substr(start, stop - start));
    start = stop;
  }
  return kept;
}

void close_facts_locked() {
  Gathering& g = gathering();
  if (g.facts.empty()) return;
  std::string line = g.facts_tag;
  line += events::kItemFactsTag;
  for (size_t i = 0; i < g.facts.size(); ++i) {
    if (i > 0) line += '\t';
    line += events::item_fact_words(g.facts[i]);
  }
  if (!events::human_lines_wanted()) (void)desktop_filter().acted_on(line);
  g.bytes += line;
  g.bytes += '\n';
  g.facts.clear();
  g.facts_bytes = 0;
}

bool nothing_gathered(const Gathering& g) {
  return g.bytes.empty() && g.facts.empty();
}

void flush_gathered_locked() {
  Gathering& g = gathering();
  close_facts_locked();
  if (g.bytes.empty()) return;
  write_fd_all(STDOUT_FILENO, g.bytes);
  g.bytes.clear();
}

void run_flusher(uint64_t generation) {
  std::unique_lock lock(stdout_mutex());
  Gathering& g = gathering();
  while (g.generation == generation) {
    if (nothing_gathered(g)) {
      g.wake.wait(lock);
    } else if (std::chrono::steady_clock::now() - g.since >= kGatherWait) {
      flush_gathered_locked();
    } else {
      g.wake.wait_until(lock, g.since + kGatherWait);
    }
  }
}

// Marks the start of the wait of what is gathered, before `g` gathers more.
void start_gathering_locked(Gathering& g, std::chrono::steady_clock::time_point now) {
  if (!nothing_gathered(g)) return;
  g.since = now;
  g.wake.notify_one();
}

void flush_when_due_locked(Gathering& g, std::chrono::steady_clock::time_point now) {
  if (g.bytes.size() + g.facts_bytes >= kGatherLimit || now - g.since >= kGatherWait)
    flush_gathered_locked();
}

// `event`: an event line, which must not overtake the item facts gathered before it.
void write_stdout(std::string_view bytes, bool event = false) {
  std::lock_guard lock(stdout_mutex());
  std::string kept;
  bytes = leaving_lines_locked(bytes, kept);
  if (bytes.empty()) return;
  Gathering& g = gathering();
  if (g.holders == 0) {
    write_fd_all(STDOUT_FILENO, bytes);
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  start_gathering_locked(g, now);
  if (event) close_facts_locked();
  g.bytes.append(bytes);
  flush_when_due_locked(g, now);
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

void append_saved_item_line(std::string& out, std::string_view kind, std::string_view path,
                            std::string_view destination) {
  out += kSavedItemPrefix;
  out += encode_saved_item_log_field(kind);
  out += '\t';
  out += encode_saved_item_log_field(path);
  out += '\t';
  out += encode_saved_item_log_field(destination);
}

void append_sanitised_line(std::string& out, std::string_view text) {
  if (text.starts_with(kSavedItemPrefix)) {
    std::string_view rest = text.substr(kSavedItemPrefix.size());
    size_t tab1 = rest.find('\t');
    if (tab1 != std::string_view::npos) {
      size_t tab2 = rest.find('\t', tab1 + 1);
      if (tab2 != std::string_view::npos) {
        append_saved_item_line(out, rest.substr(0, tab1), rest.substr(tab1 + 1, tab2 - tab1 - 1),
                               rest.substr(tab2 + 1));
        return;
      }
    }
  }
  // Nearly every line is printable ASCII, which needs no decoding: only a control byte or the
  // start of a multi-byte character can begin something to escape.
  size_t plain = 0;
  while (plain < text.size() && is_plain_ascii(text[plain])) ++plain;
  out.append(text.substr(0, plain));
  for (size_t i = plain; i < text.size();) {
    auto [c, len] = utf8::decode_at(text, i);
    if (c != '\t' && in_sanitised_set(c)) {
      fmt::format_to(std::back_inserter(out), "\\u{{{:04X}}}", uint32_t(c));
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
}

}  // namespace

std::string safe_log_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_sanitised_line(out, text);
  return out;
}

GatheredOutput::GatheredOutput() {
  std::lock_guard lock(stdout_mutex());
  Gathering& g = gathering();
  if (g.holders++ == 0) g.flusher = std::thread(run_flusher, g.generation);
}

GatheredOutput::~GatheredOutput() {
  std::thread stopped;
  {
    std::lock_guard lock(stdout_mutex());
    Gathering& g = gathering();
    if (--g.holders > 0) return;
    flush_gathered_locked();
    ++g.generation;
    g.wake.notify_all();
    stopped = std::move(g.flusher);
  }
  stopped.join();
}

void GatheredOutput::flush() {
  std::lock_guard lock(stdout_mutex());
  flush_gathered_locked();
}

LogEventChannel& log_event_sender() {
  static LogEventChannel* channel = new LogEventChannel(2048);
  return *channel;
}

size_t LogLineGroup::start_line() {
  const rt::TaskLocals& locals = rt::current_locals();
  if (locals.desktop_request_id) {
    fmt::format_to(std::back_inserter(stdout_bytes_), "{}\t{}\t", kDesktopRequestPrefix,
                   *locals.desktop_request_id);
  }
  return stdout_bytes_.size();
}

void LogLineGroup::end_line(size_t line_at) {
  std::string_view line = std::string_view(stdout_bytes_).substr(line_at);
  if (has_log_file()) {
    file_bytes_ += line;
    file_bytes_ += '\n';
  }
  if (log_event_sender().has_subscribers()) {
    const rt::TaskLocals& locals = rt::current_locals();
    uint64_t request_id = locals.desktop_request_id.value_or(locals.android_request_id.value_or(0));
    events_.push_back(
        AndroidLogEvent{std::string(line), locals.android_transfer_id.value_or(0), request_id});
  }
  stdout_bytes_ += '\n';
}

void LogLineGroup::add(std::string_view text) {
  size_t at = start_line();
  append_sanitised_line(stdout_bytes_, text);
  end_line(at);
}

void LogLineGroup::add_saved_item(std::string_view kind, std::string_view path,
                                  std::string_view destination) {
  size_t at = start_line();
  append_saved_item_line(stdout_bytes_, kind, path, destination);
  end_line(at);
}

void LogLineGroup::write() {
  if (!stdout_bytes_.empty()) write_stdout(stdout_bytes_);
  if (!file_bytes_.empty()) log_file_write(file_bytes_);
  for (auto& event : events_) log_event_sender().send(std::move(event));
  stdout_bytes_.clear();
  file_bytes_.clear();
  events_.clear();
}

LogLineGroup::~LogLineGroup() {
  write();
}

void log_line(std::string_view text) {
  LogLineGroup group;
  group.add(text);
}

void log_saved_item_line(std::string_view kind, std::string_view path,
                         std::string_view destination) {
  LogLineGroup group;
  group.add_saved_item(kind, path, destination);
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

namespace {

// The desktop request tag of the running task with its TAB, or nothing.
std::string desktop_request_tag() {
  if (const auto& request = rt::current_locals().desktop_request_id)
    return fmt::format("{}\t{}\t", kDesktopRequestPrefix, *request);
  return {};
}

}  // namespace

void write_desktop_line(std::string_view text) {
  std::string line = desktop_request_tag();
  line += text;
  line += '\n';
  write_stdout(line, true);
}

namespace {

// About the bytes a fact takes on its line (its texts and a few numbers), for the limit of what
// waits.
size_t fact_bytes(const events::ItemFacts::Fact& fact) {
  constexpr size_t kNumbers = 24;
  if (const auto* started = std::get_if<events::ItemStarted>(&fact))
    return started->path.size() + kNumbers;
  if (const auto* saved = std::get_if<events::ItemSaved>(&fact))
    return saved->path.size() + saved->destination.size() + kNumbers;
  return kNumbers;
}

}  // namespace

bool gather_desktop_fact(events::ItemFacts::Fact fact) {
  std::string tag = desktop_request_tag();
  std::lock_guard lock(stdout_mutex());
  Gathering& g = gathering();
  if (g.holders == 0) return false;
  const auto now = std::chrono::steady_clock::now();
  start_gathering_locked(g, now);
  if (!g.facts.empty() && g.facts_tag != tag) close_facts_locked();
  if (g.facts.empty()) g.facts_tag = std::move(tag);
  g.facts_bytes += fact_bytes(fact);
  events::append_folded(g.facts, std::move(fact));
  flush_when_due_locked(g, now);
  return true;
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
