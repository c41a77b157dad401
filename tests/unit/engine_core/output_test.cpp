#include "core/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

#include "core/gathered_facts.h"
#include "util/runtime.h"

namespace {

namespace events = engine::events;

using engine::encode_saved_item_log_field;
using engine::safe_log_line;

std::string u8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s.push_back(char(c));
  } else if (c < 0x800) {
    s.push_back(char(0xC0 | (c >> 6)));
    s.push_back(char(0x80 | (c & 0x3F)));
  } else {
    s.push_back(char(0xE0 | (c >> 12)));
    s.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(char(0x80 | (c & 0x3F)));
  }
  return s;
}

std::vector<char32_t> sanitised_set() {
  std::vector<char32_t> set;
  for (char32_t c = 0; c <= 0x1F; ++c) set.push_back(c);
  for (char32_t c = 0x7F; c <= 0x9F; ++c) set.push_back(c);
  for (char32_t c : {0x061C, 0x200E, 0x200F}) set.push_back(c);
  for (char32_t c = 0x202A; c <= 0x202E; ++c) set.push_back(c);
  for (char32_t c = 0x2066; c <= 0x206F; ++c) set.push_back(c);
  return set;
}

TEST(SafeLogLine, EscapesEverySanitisedCharacterButTab) {
  for (char32_t c : sanitised_set()) {
    std::string in = "a" + u8(c) + "b";
    char expected[32];
    std::snprintf(expected, sizeof expected, "a\\u{%04X}b", unsigned(c));
    if (c == '\t') {
      EXPECT_EQ(safe_log_line(in), in);
    } else {
      EXPECT_EQ(safe_log_line(in), expected) << unsigned(c);
    }
  }
}

TEST(SafeLogLine, Table) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"a\nb", "a\\u{000A}b"},
      {"col1\tcol2", "col1\tcol2"},
      {"x" + u8(0x85), "x\\u{0085}"},
      {u8(0x2028) + u8(0x2029), u8(0x2028) + u8(0x2029)},
      {"\x1b[31mred", "\\u{001B}[31mred"},
      {"rtl " + u8(0x202E) + "txt", "rtl \\u{202E}txt"},
      {"plain 中文 text", "plain 中文 text"},
      // Only one TAB after the prefix: the general rule applies.
      {"saved item: file\tname%\n", "saved item: file\tname%\\u{000A}"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_log_line(c.in), c.out);
}

TEST(SavedItemLine, FieldsEscapedOneByOne) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"saved item: file\ta%b.txt\t/d/100%.txt", "saved item: file\ta%25b.txt\t/d/100%25.txt"},
      {"saved item: file\tx" + u8(0x202E) + "fdp.exe\t/d/x",
       "saved item: file\tx%u202Efdp.exe\t/d/x"},
      {"saved item: file\tp\t/d/a\tb", "saved item: file\tp\t/d/a%u0009b"},
      {"saved item: text\tm\n\t/d/" + u8(0x85), "saved item: text\tm%u000A\t/d/%u0085"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_log_line(c.in), c.out);
  EXPECT_EQ(encode_saved_item_log_field("%\t" + u8(0x2066)), "%25%u0009%u2066");
}

// Captures what the process writes to its standard output while alive.
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    char tmpl[] = "/tmp/kavri-stdout-XXXXXX";
    fd_ = mkstemp(tmpl);
    unlink(tmpl);
    saved_ = dup(STDOUT_FILENO);
    dup2(fd_, STDOUT_FILENO);
  }
  // Bytes written so far.
  size_t written() const {
    struct stat st {};
    fstat(fd_, &st);
    return size_t(st.st_size);
  }
  std::string finish() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    std::string out;
    lseek(fd_, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd_, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fd_);
    return out;
  }

 private:
  int fd_, saved_;
};

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

TEST(LogLine, RequestPrefixFollowsEachConcurrentTask) {
  auto& channel = engine::log_event_sender();
  auto events = channel.subscribe();
  StdoutCapture capture;
  auto worker = [](uint64_t id) -> asio::awaitable<void> {
    for (int i = 0; i < 50; ++i) {
      engine::log_line("line " + std::to_string(id) + " " + std::to_string(i));
      engine::emit_status_line("STATUS\t" + std::to_string(id));
      co_await rt::sleep_for(std::chrono::microseconds(100));
      // A background task started here keeps the request.
      if (i == 10) {
        rt::spawn_scoped([](uint64_t id) -> asio::awaitable<void> {
          engine::log_line("child " + std::to_string(id));
          co_return;
        }(id))
            .detach();
      }
    }
  };
  auto all = [&]() -> asio::awaitable<void> {
    using namespace asio::experimental::awaitable_operators;
    co_await (rt::with_desktop_request_id(101, worker(101)) &&
              rt::with_desktop_request_id(202, worker(202)) && worker(0));
    co_await rt::sleep_for(std::chrono::milliseconds(50));
  };
  rt::block_on(all());
  auto out = split_lines(capture.finish());
  size_t children = 0;
  for (const auto& line : out) {
    if (line.rfind("STATUS\t", 0) == 0) continue;  // status lines are never tagged
    // Outside any request lines stay untagged, in the task and in what it spawned.
    if (line.rfind("line 0 ", 0) == 0 || line == "child 0") continue;
    // Every tagged line carries its own task's id and no other.
    ASSERT_EQ(line.rfind("KAVRI_DESKTOP_REQUEST\t", 0), 0u) << line;
    auto rest = line.substr(22);
    auto id = rest.substr(0, rest.find('\t'));
    auto body = rest.substr(rest.find('\t') + 1);
    EXPECT_TRUE(body == "line " + id + body.substr(body.find(' ', 5)) || body == "child " + id)
        << line;
    if (body.rfind("child ", 0) == 0) ++children;
  }
  EXPECT_EQ(children, 2u);
  EXPECT_EQ(out.size(), 3u * 50 * 2 + 3);
  // The broadcast carries the line without the prefix and the request id beside it.
  size_t seen = 0;
  while (auto e = events.try_recv()) {
    if (e->line.rfind("line 101 ", 0) == 0) {
      EXPECT_EQ(e->request_id, 101u);
      ++seen;
    }
    if (e->line.rfind("STATUS\t", 0) == 0) {
      EXPECT_EQ(e->request_id, 0u);
    }
  }
  EXPECT_EQ(seen, 50u);
}

TEST(LogLine, ManyLinesWithoutSubscriberDoNotBlock) {
  StdoutCapture capture;
  for (int i = 0; i < 10000; ++i) engine::log_line("x");
  EXPECT_EQ(capture.finish().size(), 20000u);
}

using SteadyClock = std::chrono::steady_clock;
constexpr auto kGatherWait = std::chrono::milliseconds(250);

// While output is gathered nothing reaches standard output until a flush, the last holder's end,
// a full buffer or the gathering wait of the oldest line; what arrives is every line, in the order
// written.
TEST(GatheredOutput, LinesWaitForTheFlushAndKeepTheirOrder) {
  StdoutCapture capture;
  std::vector<std::string> expected;
  {
    engine::GatheredOutput outer;
    const auto first = SteadyClock::now();
    engine::log_line("a");
    engine::emit_status_line("STATUS\tone");
    {
      engine::GatheredOutput inner;
      engine::log_line("b");
    }
    expected = {"a", "STATUS\tone", "b"};
    // Read before the clock: bytes seen then were written out at least the wait after "a".
    const size_t held = capture.written();
    EXPECT_TRUE(held == 0 || SteadyClock::now() - first >= kGatherWait) << held;
    engine::GatheredOutput::flush();
    EXPECT_EQ(capture.written(), 15u);
    engine::log_line("c");
    expected.push_back("c");
    // Past the buffer's size lines go out while still gathered.
    for (int i = 0; i < 20000; ++i) {
      engine::log_line("line " + std::to_string(i));
      expected.push_back("line " + std::to_string(i));
    }
    EXPECT_GT(capture.written(), 15u);
  }
  engine::log_line("after");
  expected.push_back("after");
  EXPECT_EQ(split_lines(capture.finish()), expected);
}

// While output is gathered the item facts of a request leave as one line after the human lines
// gathered with them; another event line, a flush or another request's fact closes that line
// first, so that no event overtakes another. Ungathered, a fact is the caller's to write.
TEST(GatheredOutput, ItemFactsOfARequestLeaveAsOneLine) {
  StdoutCapture capture;
  EXPECT_FALSE(engine::gather_desktop_fact(events::BatchProgress{0}));
  {
    engine::GatheredOutput gathered;
    engine::log_line("=== item #1/2 ===");
    EXPECT_TRUE(engine::gather_desktop_fact(events::ItemStarted{"file", "a", 1}));
    engine::log_line("item-size-bytes: 1");
    EXPECT_TRUE(engine::gather_desktop_fact(events::ItemSaved{"file", "a", "/d/a", 1}));
    engine::write_desktop_line("EVENT_ITEM_MISMATCH\tb");
    EXPECT_TRUE(engine::gather_desktop_fact(events::BatchProgress{2}));
    // The files of a folder join into a run; the last start waits for what follows it.
    EXPECT_TRUE(engine::gather_desktop_fact(events::ItemStarted{"file", "p/x", 4}));
    EXPECT_TRUE(engine::gather_desktop_fact(events::ItemProgress{4, 4}));
    EXPECT_TRUE(engine::gather_desktop_fact(events::ItemStarted{"file", "p/y", 5}));
    engine::GatheredOutput::flush();
    EXPECT_TRUE(engine::gather_desktop_fact(events::BatchProgress{3}));
    {
      rt::TaskLocals locals;
      locals.desktop_request_id = 7;
      rt::LocalsScope scope(locals);
      EXPECT_TRUE(engine::gather_desktop_fact(events::BatchProgress{4}));
    }
    EXPECT_TRUE(engine::gather_desktop_fact(events::BatchProgress{5}));
  }
  const std::vector<std::string> expected = {
      "=== item #1/2 ===",
      "item-size-bytes: 1",
      "EVENT_ITEM_FACTS\tITEM_STARTED|file|1|a\tITEM_SAVED|file|1|a|/d/a",
      "EVENT_ITEM_MISMATCH\tb",
      "EVENT_ITEM_FACTS\tBATCH_PROGRESS|2\tFILES_STARTED|p|1|1|4|x\tITEM_STARTED|file|5|p/y",
      "EVENT_ITEM_FACTS\tBATCH_PROGRESS|3",
      "KAVRI_DESKTOP_REQUEST\t7\tEVENT_ITEM_FACTS\tBATCH_PROGRESS|4",
      "EVENT_ITEM_FACTS\tBATCH_PROGRESS|5",
  };
  EXPECT_EQ(split_lines(capture.finish()), expected);
}

// A line gathered while the holder waits for something else (a slow path, a quiet peer) reaches
// the reader within the gathering wait, without a flush and without a further line.
TEST(GatheredOutput, AWaitingLineGoesOutWithinTheWait) {
  StdoutCapture capture;
  engine::GatheredOutput gathered;
  for (int round = 0; round < 3; ++round) {
    const size_t before = capture.written();
    const auto start = SteadyClock::now();
    engine::log_line("  progress: " + std::to_string(round));
    while (capture.written() == before && SteadyClock::now() - start < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto waited = SteadyClock::now() - start;
    EXPECT_GT(capture.written(), before) << "round " << round;
    // The bound leaves room for a loaded machine; a line held until the holder ends never
    // arrives here at all.
    EXPECT_LT(waited, std::chrono::seconds(2)) << "round " << round;
  }
}

// A group prints, at its write, exactly what one log_line per line prints: the same bytes with
// the request tag of each line, and one broadcast event per line.
TEST(LogLineGroup, PrintsWhatSeparateLinesPrintInOneWrite) {
  const std::vector<std::string> texts = {"", "=== item #1/2: file | a\tb ===", "x\ny" + u8(0x202E),
                                          "plain 中文 " + u8(0x85), "item-size-bytes: 4096"};
  auto print = [&](bool grouped) {
    auto events = engine::log_event_sender().subscribe();
    StdoutCapture capture;
    size_t before_write = 1;
    auto task = [&]() -> asio::awaitable<void> {
      if (grouped) {
        engine::LogLineGroup group;
        for (const auto& t : texts) group.add(t);
        group.add_saved_item("file", "a%\tb", "/d/a" + u8(0x200E));
        before_write = capture.written();
        group.write();
      } else {
        before_write = 0;
        for (const auto& t : texts) engine::log_line(t);
        engine::log_saved_item_line("file", "a%\tb", "/d/a" + u8(0x200E));
      }
      co_return;
    };
    rt::block_on(rt::with_desktop_request_id(17, task()));
    std::vector<std::string> lines;
    while (auto e = events.try_recv()) {
      EXPECT_EQ(e->request_id, 17u);
      lines.push_back(e->line);
    }
    EXPECT_EQ(before_write, 0u);
    return std::pair(capture.finish(), lines);
  };
  auto [grouped_out, grouped_events] = print(true);
  auto [single_out, single_events] = print(false);
  EXPECT_EQ(grouped_out, single_out);
  EXPECT_EQ(grouped_events, single_events);
  ASSERT_EQ(grouped_events.size(), texts.size() + 1);
  EXPECT_EQ(grouped_events[2], "x\\u{000A}y\\u{202E}");
  EXPECT_EQ(grouped_events.back(), "saved item: file\ta%25%u0009b\t/d/a%u200E");
  EXPECT_EQ(split_lines(grouped_out)[1],
            "KAVRI_DESKTOP_REQUEST\t17\t=== item #1/2: file | a\tb ===");
}

TEST(RequestIds, GrowAndFollowTheClock) {
  uint64_t a = engine::zori_transfer_request_id();
  uint64_t b = engine::zori_transfer_request_id();
  EXPECT_GT(b, a);
  auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  EXPECT_LE(uint64_t(now) - 5'000'000, a);
}

}  // namespace
