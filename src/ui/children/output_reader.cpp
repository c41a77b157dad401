#include "ui/children/output_reader.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include "util/utf8.h"

namespace ui {
namespace {

constexpr size_t kBufferSize = 8192;
// How often a reader waiting for output looks whether it was asked to stop.
constexpr int kStopCheckMs = 100;
constexpr std::string_view kReadFailure = "读取输出失败：";

class LineSink {
 public:
  LineSink(ChildStream kind, const std::string& key, const EventQueueHandle& events)
      : kind_(kind), key_(key), events_(events) {}

  // The complete lines of one read, each without its line end, joined by line feeds: one event
  // and one UTF-8 check for all of them. Only when that check fails is each line looked at.
  void lines(std::string joined) {
    if (utf8::is_valid(joined)) {
      push_event(events_, UiEvent::ProcessLine{key_, std::move(joined)});
      return;
    }
    for_each_process_line(joined, [this](std::string_view each) { line(std::string(each)); });
  }
  void line(std::string text) {
    if (utf8::is_valid(text)) {
      push_event(events_, UiEvent::ProcessLine{key_, std::move(text)});
    } else {
      failure("stream did not contain valid UTF-8");
    }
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
};

// Moves the complete lines at the front of `pending` into one text, their line ends ("\n" or
// "\r\n") made single line feeds between them; false when `pending` holds no complete line.
bool take_complete_lines(std::string& pending, std::string& joined) {
  joined.clear();
  size_t start = 0;
  for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
    size_t stop = end > start && pending[end - 1] == '\r' ? end - 1 : end;
    if (start > 0) joined.push_back('\n');
    joined.append(pending, start, stop - start);
  }
  if (start == 0) return false;
  pending.erase(0, start);
  return true;
}

}  // namespace

std::string reader_thread_name(ChildStream stream, std::string_view key) {
  std::string name(stream == ChildStream::Output ? "kavri-output-" : "kavri-error-");
  name += key;
  std::replace(name.begin(), name.end(), ':', '-');
  return name;
}

void read_child_stream(UniqueFd stream, ChildStream kind, const std::string& key,
                       const EventQueueHandle& events, std::stop_token stop) {
  LineSink sink(kind, key, events);
  std::string pending;
  char buffer[kBufferSize];
  for (;;) {
    // A descendant of the child may hold the pipe open after the child was killed: the wait for
    // output gives way to the owner's stop.
    if (stop.stop_possible()) {
      pollfd ready{stream.get(), POLLIN, 0};
      int polled = ::poll(&ready, 1, kStopCheckMs);
      if (polled < 0 && errno != EINTR) {
        sink.failure(std::error_code(errno, std::generic_category()).message());
        break;
      }
      if (stop.stop_requested()) break;
      if (polled <= 0) continue;
    }
    ssize_t n = ::read(stream.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A failing pipe read fails the same way again; reading on would only repeat the line.
      sink.failure(std::error_code(errno, std::generic_category()).message());
      break;
    }
    if (n == 0) break;
    pending.append(buffer, size_t(n));
    std::string joined;
    if (take_complete_lines(pending, joined)) sink.lines(std::move(joined));
  }
  if (!pending.empty()) sink.line(std::move(pending));
  stream.reset();
  sink.closed();
}

bool start_reader_thread(util::ThreadGroup& readers, UniqueFd stream, ChildStream kind,
                         std::string key, EventQueueHandle events) {
  std::string name = reader_thread_name(kind, key);
  // The body owns the stream: a reader that never starts closes it as the body goes.
  auto owned = std::make_shared<UniqueFd>(std::move(stream));
  return readers.start(std::move(name), [owned, kind, key = std::move(key),
                                         events = std::move(events)](std::stop_token stop) {
    read_child_stream(std::move(*owned), kind, key, events, std::move(stop));
  });
}

}  // namespace ui
