#include "ui/children/output_reader.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <thread>

#include "util/thread_name.h"
#include "util/utf8.h"

namespace ui {
namespace {

constexpr size_t kBufferSize = 8192;
constexpr std::string_view kReadFailure = "读取输出失败：";

class LineSink {
 public:
  LineSink(ChildStream kind, const std::string& key, const EventQueueHandle& events)
      : kind_(kind), key_(key), events_(events) {}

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

}  // namespace

std::string reader_thread_name(ChildStream stream, std::string_view key) {
  std::string name(stream == ChildStream::Output ? "kavri-output-" : "kavri-error-");
  name += key;
  std::replace(name.begin(), name.end(), ':', '-');
  return name;
}

void read_child_stream(UniqueFd stream, ChildStream kind, const std::string& key,
                       const EventQueueHandle& events) {
  LineSink sink(kind, key, events);
  std::string pending;
  char buffer[kBufferSize];
  for (;;) {
    ssize_t n = ::read(stream.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A failing pipe read fails the same way again; reading on would only repeat the line.
      sink.failure(std::error_code(errno, std::generic_category()).message());
      break;
    }
    if (n == 0) break;
    pending.append(buffer, size_t(n));
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      size_t stop = end > start && pending[end - 1] == '\r' ? end - 1 : end;
      sink.line(pending.substr(start, stop - start));
    }
    pending.erase(0, start);
  }
  if (!pending.empty()) sink.line(std::move(pending));
  stream.reset();
  sink.closed();
}

bool start_reader_thread(UniqueFd stream, ChildStream kind, std::string key,
                         EventQueueHandle events) {
  std::string name = reader_thread_name(kind, key);
  try {
    std::thread([stream = std::move(stream), kind, key = std::move(key), events = std::move(events),
                 name = std::move(name)]() mutable {
      util::set_current_thread_name(name);
      read_child_stream(std::move(stream), kind, key, events);
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace ui
