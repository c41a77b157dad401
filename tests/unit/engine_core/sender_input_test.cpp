/*
 * Feeds text through a pipe to a sender input and checks the lines that come out, how its reader
 * thread ends, and how cancel commands set a flag. A test writes first and closes the write end,
 * which the input reports as its end after the last line. The cancel tests hand the flag's writer
 * to one coroutine and wait on its reader in another.
 */
#include "engine/sender_input.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/threads.h"
#include "util/runtime.h"

namespace {

using namespace std::chrono_literals;
using namespace asio::experimental::awaitable_operators;

struct Pipe {
  int r, w;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    r = fds[0];
    w = fds[1];
  }
  void write_text(const std::string& s) {
    // A failed ASSERT here returns from this helper only; the calling test runs on.
    ASSERT_EQ(write(w, s.data(), s.size()), ssize_t(s.size()));
  }
  void close_write() {
    if (w >= 0) close(w);
    // With w at -1 a second call does nothing, where closing the old number again could hit a
    // descriptor opened since.
    w = -1;
  }
};

TEST(SenderInput, LinesWithoutLineEndsThenEnd) {
  Pipe p;
  auto input = sender_input::SenderInput::start(p.r);
  ASSERT_TRUE(input);
  // Covers a line ending in CR LF, a blank line, a CR inside a line, which must stay, and a last
  // line without a line end.
  p.write_text("FILTER\tabc\r\n\nfile\tZg\n.\rx\nlast");
  p.close_write();
  std::vector<std::string> got;
  rt::block_on([&]() -> asio::awaitable<void> {
    for (;;) {
      auto line = co_await (*input)->zori_line();
      // EXPECT, because ASSERT contains a plain return, which a coroutine may not have.
      EXPECT_TRUE(line);
      // Two levels: a result without a value is a read error, and a result holding an empty
      // optional is the end of the input.
      if (!line || !*line) break;
      got.push_back(**line);
    }
    // The end is reported again to a later reader.
    auto again = co_await (*input)->zori_line();
    EXPECT_TRUE(again && !*again);
  }());
  EXPECT_EQ(got, (std::vector<std::string>{"FILTER\tabc", "", "file\tZg", ".\rx", "last"}));
}

TEST(SenderInput, InvalidUtf8IsAReadError) {
  Pipe p;
  auto input = sender_input::SenderInput::start(p.r);
  p.write_text("\xff\xfe\nok\n");
  p.close_write();
  rt::block_on([&]() -> asio::awaitable<void> {
    auto first = co_await (*input)->zori_line();
    EXPECT_FALSE(first);
    // The error uses up the bad line only, so the next read gives the line after it.
    auto second = co_await (*input)->zori_line();
    EXPECT_TRUE(second && *second && **second == "ok");
  }());
}

// The input's owner stops its reader wherever it waits: for input that never comes, or for room
// in a full queue. Nothing is read from the descriptor afterwards.
TEST(SenderInput, DroppingTheInputStopsAndJoinsItsReader) {
  rt::Runtime::get().start();
  struct Case {
    std::string name;
    std::string written;
  } cases[] = {
      {"waiting for input", ""},
      {"waiting for room", "one\ntwo\nthree\nfour\nfive\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe p;
    {
      auto input = sender_input::SenderInput::start(p.r);
      ASSERT_TRUE(input);
      p.write_text(c.written);
      // The reader names itself once it runs.
      const auto until = std::chrono::steady_clock::now() + 10s;
      // Without this wait the input could be dropped before its reader has its name, and the check
      // that no such thread is left would prove nothing.
      while (test_support::threads_named("kavri-sender-in") == 0 &&
             std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);
      }
      EXPECT_EQ(test_support::threads_named("kavri-sender-in"), 1u);
    }
    EXPECT_TRUE(test_support::no_thread_named_within("kavri-sender-in"))
        << "the reader thread has ended";
    // The descriptor is still open and what the reader never took stays in the pipe.
    p.write_text("after\n");
    // The loop below ends when read returns 0, which needs the write end closed; otherwise the
    // last read would block.
    p.close_write();
    std::string rest;
    char buf[256];
    ssize_t n;
    while ((n = read(p.r, buf, sizeof buf)) > 0) rest.append(buf, size_t(n));
    // A search, not an equality, since the reader may have taken some of the earlier lines.
    EXPECT_NE(rest.find("after\n"), std::string::npos) << rest;
    close(p.r);
  }
}

TEST(SenderCancel, OnlyAnExactCancelWordCounts) {
  struct Case {
    std::string input;
    bool cancels;
  };
  const Case cases[] = {
      {"  CANCEL \t\n", true},
      {"cancel\nCANCELLED\n", false},
      {"noise\nCANCEL\n", true},
      {"", false},
  };
  for (const auto& c : cases) {
    Pipe p;
    auto input = sender_input::SenderInput::start(p.r);
    p.write_text(c.input);
    p.close_write();
    auto [writer, reader] = engine::CancelFlag::make();
    bool cancelled =
        rt::block_on([&, w = std::move(writer), r = reader]() mutable -> asio::awaitable<bool> {
          co_await engine::read_sender_cancel_commands(*input, std::move(w));
          // With the writer gone and no cancel, the wait never completes.
          auto result = co_await (engine::wait_for_sender_cancel(r) || rt::sleep_for(200ms));
          // Index 0 is the wait for the cancel and index 1 the 200 ms timer.
          co_return result.index() == 0;
        }());
    EXPECT_EQ(cancelled, c.cancels) << c.input;
  }
}

TEST(SenderCancel, WaiterWakesWhenSetLater) {
  auto [writer, reader] = engine::CancelFlag::make();
  auto start = std::chrono::steady_clock::now();
  rt::block_on([&, w = std::move(writer)]() mutable -> asio::awaitable<void> {
    // The writer is a parameter, not a capture, so it lives in the coroutine's own frame and the
    // detached task does not depend on this lambda object.
    auto setter = [](engine::CancelFlag::Writer w) -> asio::awaitable<void> {
      co_await rt::sleep_for(50ms);
      w.set();
    };
    rt::spawn_scoped(setter(std::move(w))).detach();
    co_await engine::wait_for_sender_cancel(reader);
  }());
  EXPECT_TRUE(reader.is_set());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
