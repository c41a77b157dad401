// The line rules of the child-output readers, fed through a real pipe.
#include "ui/children/output_reader.h"

#include "support/engine_event_text.h"
#include "ui/children/engine_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using ui::ChildStream;

struct Seen {
  std::vector<std::string> lines;
  bool closed = false;
};

// What a reader of the key pushes for the bytes, the whole of them written before it starts.
std::vector<ui::UiEvent> events_through_pipe(const std::string& bytes, ChildStream stream,
                                             const std::string& key,
                                             const ui::TransferLogSwitch& log_on = {}) {
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // Room for every case's bytes before the reader starts.
  EXPECT_GE(fcntl(fds[1], F_SETPIPE_SZ, 1 << 20), 1 << 20);
  EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(fds[1]);
  auto queue = ui::make_event_queue();
  ui::read_child_stream(ui::UniqueFd(fds[0]), stream, key, queue, {}, log_on);
  return ui::drain_events(*queue);
}

Seen read_through_pipe(const std::string& bytes, ChildStream stream) {
  Seen seen;
  for (auto& e : events_through_pipe(bytes, stream, "send:1")) {
    if (auto* l = std::get_if<ui::UiEvent::ProcessLine>(&e.value)) {
      EXPECT_EQ(l->process_key, "send:1");
      EXPECT_FALSE(seen.closed) << "nothing after the end of output";
      ui::for_each_process_line(l->line,
                                [&](std::string_view line) { seen.lines.emplace_back(line); });
    } else if (auto* c = std::get_if<ui::UiEvent::ProcessOutputClosed>(&e.value)) {
      EXPECT_EQ(c->process_key, "send:1");
      seen.closed = true;
    }
  }
  return seen;
}

const std::string kReadFailure = "读取输出失败：stream did not contain valid UTF-8";

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> output_lines;
  std::vector<std::string> error_lines;
};

TEST(OutputReader, LineRules) {
  const std::string long_line(20000, 'x');
  const std::string very_long_line(200000, 'w');
  const std::vector<LineCase> cases = {
      {"lf", "a\nb\n", {"a", "b"}, {"a", "b"}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
      {"two cr keep one", "a\r\r\n", {"a\r"}, {"a\r"}},
      {"lone cr stays", "a\rb\n", {"a\rb"}, {"a\rb"}},
      {"last line without lf", "a\nlast", {"a", "last"}, {"a", "last"}},
      {"last line cr without lf", "a\r", {"a\r"}, {"a\r"}},
      {"empty lines", "\n\r\n", {"", ""}, {"", ""}},
      {"nothing", "", {}, {}},
      {"longer than the buffer", long_line + "\nz\n", {long_line, "z"}, {long_line, "z"}},
      // A line across several reads, after a short one and before one split by a read's end.
      {"longer than several reads",
       "a\n" + very_long_line + "\n" + std::string(65530, 'y') + "\nz\n",
       {"a", very_long_line, std::string(65530, 'y'), "z"},
       {"a", very_long_line, std::string(65530, 'y'), "z"}},
      {"utf-8", "批次 ✓\n", {"批次 ✓"}, {"批次 ✓"}},
      {"invalid utf-8 then more",
       "ok\n\xff\xfe\nafter\n",
       {"ok", kReadFailure, "after"},
       {"ok", "after"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = read_through_pipe(c.bytes, ChildStream::Output);
    EXPECT_EQ(out.lines, c.output_lines);
    EXPECT_TRUE(out.closed);
    auto err = read_through_pipe(c.bytes, ChildStream::Error);
    EXPECT_EQ(err.lines, c.error_lines);
    EXPECT_FALSE(err.closed) << "the end of standard error is not reported";
  }
}

// What one read takes from the pipe is one queue entry: a busy child must not cost a string and a
// queue entry per line.
TEST(OutputReader, TheLinesOfOneReadAreOneEvent) {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += "=== item #" + std::to_string(i) + " ===\r\n";
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(fds[1]);
  auto events = ui::make_event_queue();
  ui::read_child_stream(ui::UniqueFd(fds[0]), ChildStream::Output, "send:1", events);
  auto got = ui::drain_events(*events);
  ASSERT_EQ(got.size(), 2u);
  auto* lines = std::get_if<ui::UiEvent::ProcessLine>(&got[0].value);
  ASSERT_TRUE(lines);
  std::vector<std::string> each;
  ui::for_each_process_line(lines->line, [&](std::string_view line) { each.emplace_back(line); });
  ASSERT_EQ(each.size(), 100u);
  EXPECT_EQ(each.front(), "=== item #0 ===");
  EXPECT_EQ(each.back(), "=== item #99 ===");
  EXPECT_TRUE(std::holds_alternative<ui::UiEvent::ProcessOutputClosed>(got[1].value));
}

// With the transfer log off, the lines the desktop would only log are not handed on: the events,
// the service reports and the first line of each receive-service request are (a request's
// description is read from its event, unless it opens its request); with the log on, every line
// is, as before.
TEST(OutputReader, LinesOnlyLoggedArePassedOverWhileTheLogIsOff) {
  const std::vector<std::string> lines = {
      "=== item #2/4: file | d/f1 ===",
      "receiving: d/f1 (0.00 MiB) sha256 29fa",
      "  progress: 0.00/0.00 MiB (100.0%) avg 0.00 MiB/s",
      "",
      "2026-12-28T02:21:22.247534Z debug port_mapping: portmap starting",
      "EVENT_ITEM_FACTS\tITEM_STARTED|file|4|d/f1",
      "  EVENT_BATCH_PROGRESS\t12",
      "[   0.00s] path: DIRECT 192.0.2.2:48477",
      "RELAY_USAGE_BYTES\t100",
      "KAVRI_DESKTOP_REQUEST\t7\tsaved item: file\td/f1\t/out/d/f1",
      "KAVRI_DESKTOP_REQUEST\t7\t=== item #3/4: file | d/f2 ===",
      "KAVRI_DESKTOP_REQUEST\t7\tEVENT_ITEM_FACTS\tITEM_SAVED|file|4|d/f2|/out/d/f2",
      "KAVRI_DESKTOP_REQUEST\t7\tsaved item: file\td/f2\t/out/d/f2",
      "KAVRI_DESKTOP_REQUEST\t8\treceiving: e/f1",
      "KAVRI_DESKTOP_REQUEST\t8\treceiving: e/f2",
      "KAVRI_DESKTOP_REQUEST\t8\tINCOMING_REQUEST\teyJ9",
      "KAVRI_DESKTOP_REQUEST\t8\tEVENT_REQUEST_INCOMING\t1|+vm|0|0|0|0",
      "KAVRI_DESKTOP_REQUEST\t9\tINCOMING_REQUEST\teyJ9",
      " INCOMING_REQUEST\teyJ9",
      "ANNOUNCEMENT_RECEIVED\teyJ9",
      "REMOTE_IDENTITY_ONLINE",
      "批次 ✓",
  };
  const std::vector<std::string> acted_on = {
      "EVENT_ITEM_FACTS\tITEM_STARTED|file|4|d/f1",
      "  EVENT_BATCH_PROGRESS\t12",
      "RELAY_USAGE_BYTES\t100",
      "KAVRI_DESKTOP_REQUEST\t7\tsaved item: file\td/f1\t/out/d/f1",
      "KAVRI_DESKTOP_REQUEST\t7\tEVENT_ITEM_FACTS\tITEM_SAVED|file|4|d/f2|/out/d/f2",
      "KAVRI_DESKTOP_REQUEST\t8\treceiving: e/f1",
      "KAVRI_DESKTOP_REQUEST\t8\tEVENT_REQUEST_INCOMING\t1|+vm|0|0|0|0",
      "KAVRI_DESKTOP_REQUEST\t9\tINCOMING_REQUEST\teyJ9",
      "ANNOUNCEMENT_RECEIVED\teyJ9",
      "REMOTE_IDENTITY_ONLINE",
  };
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  // The event lines come decoded; here they are written back.
  auto handed_on = [](std::vector<std::string> expected) {
    for (auto& line : expected)
      if (auto event = ui::engine_event_of_line("lan-recv", line))
        line = test_support::engine_event_text(*event);
    return expected;
  };
  for (bool log_on : {false, true}) {
    SCOPED_TRACE(log_on ? "log on" : "log off");
    for (ChildStream stream : {ChildStream::Output, ChildStream::Error}) {
      std::vector<std::string> seen;
      for (auto& e : events_through_pipe(bytes, stream, "lan-recv",
                                         std::make_shared<std::atomic<bool>>(log_on)))
        if (auto* l = std::get_if<ui::UiEvent::ProcessLine>(&e.value))
          ui::for_each_process_line(l->line,
                                    [&](std::string_view line) { seen.emplace_back(line); });
        else if (auto* event = std::get_if<ui::UiEvent::EngineEvent>(&e.value))
          seen.push_back(test_support::engine_event_text(*event));
      EXPECT_EQ(seen, handed_on(log_on ? lines : acted_on));
    }
  }
}

// The reader decodes the event lines it reads: the UI thread takes facts, in the order of the
// lines, between the text lines before and after them. A request's facts carry its id; a line of
// an unknown kind comes as unreadable, with the reason, and is not lost among the text lines.
TEST(OutputReader, EventLinesLeaveDecodedInTheirPlace) {
  namespace events = engine::events;
  const std::string bytes =
      "=== item #1 ===\n"
      "  EVENT_BATCH_PROGRESS\t12\r\n"
      "after\n"
      "more\n"
      "KAVRI_DESKTOP_REQUEST\t7\t" +
      events::event_line(events::RequestWithdrawn{}) +
      "\n"
      "KAVRI_DESKTOP_REQUEST\t7\tsaved item: x\n"
      "KAVRI_DESKTOP_REQUEST\t0\t" +
      events::event_line(events::RequestWithdrawn{}) +
      "\n"
      "EVENT_PATH_WOBBLED\teyJ9\n"
      "EVENT_REQUEST_INCOMING\t!\n"
      "last";
  for (ChildStream stream : {ChildStream::Output, ChildStream::Error}) {
    std::vector<std::string> seen;
    for (auto& e : events_through_pipe(bytes, stream, "lan-recv")) {
      if (auto* l = std::get_if<ui::UiEvent::ProcessLine>(&e.value)) {
        seen.push_back("text: " + l->line);
      } else if (auto* event = std::get_if<ui::UiEvent::EngineEvent>(&e.value)) {
        EXPECT_EQ(event->process_key, "lan-recv");
        std::string what = "event " + event->request_id + ": ";
        if (auto* fact = std::get_if<events::Event>(&event->fact)) {
          what += std::to_string(fact->index());
        } else {
          const auto& unreadable = std::get<ui::UiEvent::UnreadableFact>(event->fact);
          EXPECT_FALSE(unreadable.error.empty());
          what += unreadable.request ? "unreadable request" : "unreadable";
        }
        seen.push_back(what);
      }
    }
    const events::Event progress = events::BatchProgress{12};
    const events::Event withdrawn = events::RequestWithdrawn{};
    const std::vector<std::string> expected = {
        "text: === item #1 ===",
        "event : " + std::to_string(progress.index()),
        "text: after\nmore",
        "event 7: " + std::to_string(withdrawn.index()),
        "text: KAVRI_DESKTOP_REQUEST\t7\tsaved item: x\nKAVRI_DESKTOP_REQUEST\t0\t" +
            events::event_line(events::RequestWithdrawn{}),
        "event : unreadable",
        "event : unreadable request",
        "text: last",
    };
    EXPECT_EQ(seen, expected);
  }
}

// A field of a newer engine is noted with the first fact of a child that holds it, not again
// with each later one; the facts themselves all come.
TEST(OutputReader, AnUnknownFieldIsNotedOncePerChild) {
  const std::string line = "EVENT_ITEM_PROGRESS\t1|2|-|4\n";
  const std::string bytes = line + line + "EVENT_ITEM_SAVED\tfile|3|a|/d/a|0|x\n" + line;
  std::vector<std::vector<std::string>> noted;
  for (auto& e : events_through_pipe(bytes, ChildStream::Output, "send:1"))
    if (auto* event = std::get_if<ui::UiEvent::EngineEvent>(&e.value)) {
      EXPECT_TRUE(std::holds_alternative<engine::events::Event>(event->fact));
      noted.push_back(event->unknown_fields);
    }
  const std::vector<std::vector<std::string>> expected = {
      {"ITEM_PROGRESS: 1 field after the known ones"},
      {},
      {"ITEM_SAVED: 1 field after the known ones"},
      {},
  };
  EXPECT_EQ(noted, expected);
}

TEST(OutputReader, ThreadNames) {
  const std::vector<std::tuple<ChildStream, std::string, std::string>> cases = {
      {ChildStream::Output, "lan-recv", "kavri-output-lan-recv"},
      {ChildStream::Error, "lan-recv", "kavri-error-lan-recv"},
      {ChildStream::Output, "send:18c-2a-1", "kavri-output-send-18c-2a-1"},
      {ChildStream::Error, "host:a:b", "kavri-error-host-a-b"},
  };
  for (const auto& [stream, key, name] : cases) {
    EXPECT_EQ(ui::reader_thread_name(stream, key), name) << key;
  }
}

}  // namespace
