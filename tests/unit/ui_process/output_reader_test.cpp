// The line rules of the child-output readers, fed through a real pipe.
#include "ui/children/output_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using ui::ChildStream;

struct Seen {
  std::vector<std::string> lines;
  bool closed = false;
};

Seen read_through_pipe(const std::string& bytes, ChildStream stream) {
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(fds[1]);
  auto events = ui::make_event_queue();
  ui::read_child_stream(ui::UniqueFd(fds[0]), stream, "send:1", events);
  Seen seen;
  for (auto& e : ui::drain_events(*events)) {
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
