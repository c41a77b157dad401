#include "ui/children/output_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "core/logged_lines.h"
#include "ui/children/engine_lines.h"
#include "util/stop_wake.h"
#include "util/utf8.h"

namespace ui {
namespace {

// A busy child writes its gathered output 64 KiB at a time: one read, one queue entry and one
// wake of the UI thread for each such write.
constexpr size_t kBufferSize = 65536;
// How often a reader waiting for output looks whether it was asked to stop, where the system
// gives no descriptor that wakes it for the stop.
constexpr int kStopCheckMs = 100;
// After a read that found less than a buffer, the reader lets the child's output gather this
// long before it looks again: a busy child writes a few hundred bytes per item, and a read, a
// queue entry and a wake of the UI thread for each were much of the desktop's work. A line
// after a quiet spell is read at once; one that follows it waits at most this long.
constexpr auto kGatherTime = std::chrono::milliseconds(10);
// What the pipe holds meanwhile, so that a child writing fast is not held up by the pause: a
// child writes some 10 MB/s at most.
constexpr int kPipeSize = 1 << 20;
constexpr std::string_view kReadFailure = "读取输出失败：";

class LineSink {
 public:
  LineSink(ChildStream kind, const std::string& key, const EventQueueHandle& events,
           std::stop_token stop)
      : kind_(kind), key_(key), events_(events), stop_(std::move(stop)) {}

  // Room for the text lines of a read of this many bytes: made once, not grown through a dozen
  // copies for a busy read.
  void reserve(size_t bytes) { joined_.reserve(bytes); }
  // One complete line without its line end. An event line leaves decoded, after the text lines
  // before it; the others wait to leave together (`flush`).
  void take(std::string_view line) {
    if (auto event = engine_event_of_line(key_, line, &noted_fields_)) {
      flush();
      if (utf8::is_valid(line))
        push_event_when_room(events_, std::move(*event), stop_);
      else
        failure("stream did not contain valid UTF-8");
      return;
    }
    if (any_) joined_.push_back('\n');
    joined_.append(line);
    any_ = true;
  }
  // The text lines taken since the last event, joined by line feeds: one event and one UTF-8
  // check for all of them. Only when that check fails is each line looked at.
  void flush() {
    if (!any_) return;
    std::string joined = std::move(joined_);
    joined_.clear();
    any_ = false;
    if (utf8::is_valid(joined)) {
      push_event_when_room(events_, UiEvent::ProcessLine{key_, std::move(joined)}, stop_);
      return;
    }
    for_each_process_line(joined, [this](std::string_view each) {
      if (utf8::is_valid(each))
        push_event_when_room(events_, UiEvent::ProcessLine{key_, std::string(each)}, stop_);
      else
        failure("stream did not contain valid UTF-8");
    });
  }
  void failure(std::string_view error) {
    if (kind_ == ChildStream::Output) {
      push_event(events_,
                 UiEvent::ProcessLine{key_, std::string(kReadFailure) + std::string(error)});
    }
  }
  void closed() {
    if (kind_ == ChildStream::Output) push_event(events_, UiEvent::ProcessOutputClosed{key_});
  }

 private:
  ChildStream kind_;
  const std::string& key_;
  const EventQueueHandle& events_;
  std::stop_token stop_;
  std::string joined_;
  bool any_ = false;
  // The unknown fields of facts told once already.
  std::set<std::string> noted_fields_;
};

// Calls `each` with every complete line at the front of `text`, without its line end ("\n" or
// "\r\n"). Returns how many bytes those lines took.
template <typename Each>
size_t for_each_complete_line(std::string_view text, Each&& each) {
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
    size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
    each(text.substr(start, stop - start));
  }
  return start;
}

}  // namespace

std::string reader_thread_name(ChildStream stream, std::string_view key) {
  std::string name(stream == ChildStream::Output ? "kavri-output-" : "kavri-error-");
  name += key;
  std::replace(name.begin(), name.end(), ':', '-');
  return name;
}

void read_child_stream(UniqueFd stream, ChildStream kind, const std::string& key,
                       const EventQueueHandle& events, std::stop_token stop,
                       const TransferLogSwitch& log_on) {
  LineSink sink(kind, key, events, stop);
  engine::LoggedLineFilter filter;
  // A line the desktop would only log is not handed on while the log is off; whether it is on
  // is read per line, as the log itself does.
  auto keep = [&](std::string_view line) {
    return !log_on || log_on->load(std::memory_order_relaxed) || filter.acted_on(line);
  };
  // A pipe that cannot grow (the system's limit) still works, only with more reads.
  (void)::fcntl(stream.get(), F_SETPIPE_SZ, kPipeSize);
  // The output not yet taken, read straight into place: the complete lines leave from the front
  // and only an unfinished line's bytes move. It grows for a line longer than a read.
  std::vector<char> pending(2 * kBufferSize);
  size_t filled = 0;
  // A descendant of the child may hold the pipe open after the child was killed: the wait for
  // output gives way to the owner's stop.
  const util::StopWake stop_wake(stop);
  for (;;) {
    if (stop.stop_possible()) {
      int polled = stop_wake.wait(stream.get(), POLLIN, kStopCheckMs);
      if (polled < 0 && errno != EINTR) {
        sink.failure(std::error_code(errno, std::generic_category()).message());
        break;
      }
      if (stop.stop_requested()) break;
      if (polled <= 0) continue;
    }
    if (pending.size() - filled < kBufferSize) pending.resize(filled + kBufferSize);
    ssize_t n = ::read(stream.get(), pending.data() + filled, kBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A failing pipe read fails the same way again; reading on would only repeat the line.
      sink.failure(std::error_code(errno, std::generic_category()).message());
      break;
    }
    if (n == 0) break;
    filled += size_t(n);
    sink.reserve(filled);
    size_t used = for_each_complete_line(std::string_view(pending.data(), filled),
                                         [&](std::string_view line) {
                                           if (keep(line)) sink.take(line);
                                         });
    sink.flush();
    if (used > 0) {
      std::memmove(pending.data(), pending.data() + used, filled - used);
      filled -= used;
    }
    if (size_t(n) < kBufferSize) std::this_thread::sleep_for(kGatherTime);
  }
  if (std::string_view rest(pending.data(), filled); !rest.empty() && keep(rest)) {
    sink.take(rest);
    sink.flush();
  }
  stream.reset();
  sink.closed();
}

bool start_reader_thread(util::ThreadGroup& readers, UniqueFd stream, ChildStream kind,
                         std::string key, EventQueueHandle events, TransferLogSwitch log_on) {
  std::string name = reader_thread_name(kind, key);
  // The body owns the stream: a reader that never starts closes it as the body goes.
  auto owned = std::make_shared<UniqueFd>(std::move(stream));
  return readers.start(
      std::move(name), [owned, kind, key = std::move(key), events = std::move(events),
                        log_on = std::move(log_on)](std::stop_token stop) {
        read_child_stream(std::move(*owned), kind, key, events, std::move(stop), log_on);
      });
}

}  // namespace ui
