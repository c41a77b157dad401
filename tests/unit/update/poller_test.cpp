// The announcement poller's start and polls against the fake rendezvous service's feed route.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <fmt/format.h>

#include "core/output.h"
#include "fakes/fake_rendezvous.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "update/announcement.h"
#include "update/announcement_poller.h"
#include "util/encoding.h"
#include "util/runtime.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using update::AnnouncementPollerTask;

// The feed route of the fake, answering with whatever the test sets last.
class Feed {
 public:
  explicit Feed(fakes::FakeRendezvous& fake) {
    fake.add_route("GET", "/announcements",
                   [this](const fakes::LoggedRequest&, const std::smatch&) {
                     std::lock_guard lock(mutex_);
                     return reply_;
                   });
  }
  // The fake's handler thread copies the reply under the lock; taking it here orders that copy
  // before the reply is freed (the answer that followed it came through a socket, which the
  // thread checker does not see as ordering).
  ~Feed() { std::lock_guard lock(mutex_); }
  void set(fakes::FakeReply reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  void set_body(const json& body) { set({200, {}, body.dump()}); }

 private:
  std::mutex mutex_;
  fakes::FakeReply reply_{200, {}, R"({"announcements":[]})"};
};

struct Lines {
  std::vector<std::string> announcements;  // decoded ids of ANNOUNCEMENT_RECEIVED lines
  std::vector<std::string> log;
};

template <typename F>
Lines lines_during(F f) {
  auto sub = engine::log_event_sender().subscribe();
  f();
  Lines out;
  while (auto e = sub.try_recv()) {
    auto a = update::announcement::read_announcement_line("lan-recv", e->line);
    if (a) {
      EXPECT_TRUE(*a) << e->line;
      if (*a) out.announcements.push_back((*a)->id);
    } else {
      out.log.push_back(e->line);
    }
  }
  return out;
}

json feed(std::vector<json> records, std::optional<std::string> server_time = std::nullopt) {
  json body = {{"announcements", records}};
  if (server_time) body["server_time"] = *server_time;
  return body;
}

json item(const std::string& id) {
  return {{"id", id}, {"title", "Title " + id}, {"status", "active"}};
}

class PollerTest : public ::testing::Test {
 protected:
  PollerTest() : feed_(fake_) {}

  std::unique_ptr<AnnouncementPollerTask> started(const std::string& language = "en") {
    auto task = std::make_unique<AnnouncementPollerTask>(dir_.path(), language, fake_.url());
    EXPECT_TRUE(rt::block_on(task->start()));
    return task;
  }
  Lines poll(AnnouncementPollerTask& task) {
    return lines_during([&] { rt::block_on(task.poll_once()); });
  }
  fs::path state_file() const { return fs::path(dir_.path()) / "announcement-state.json"; }
  std::vector<fakes::LoggedRequest> feed_requests() const {
    std::vector<fakes::LoggedRequest> out;
    for (auto& r : fake_.requests()) {
      if (r.path == "/announcements") out.push_back(r);
    }
    return out;
  }

  fakes::FakeRendezvous fake_;
  Feed feed_;
  TempDir dir_;
};

TEST_F(PollerTest, PrintsEachNewAnnouncementOnceAndSendsItsParameters) {
  auto task = started("zh_CN");
  EXPECT_EQ(read_file(state_file()),
            "{\n  \"version\": 1,\n  \"since\": null,\n  \"seen_ids\": []\n}");
  feed_.set_body(feed({item("a"), item("a"), item(" b "),
                       json{{"id", "c"}, {"title", "T"}, {"status", "draft"}}, item("d")},
                      "2026-05-01T08:00:00.250Z"));
  Lines first = poll(*task);
  EXPECT_EQ(first.announcements, (std::vector<std::string>{"a", "b", "d"}));
  Lines second = poll(*task);
  EXPECT_TRUE(second.announcements.empty());

  auto requests = feed_requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].query_value("lang"), "zh-Hans");
  EXPECT_EQ(requests[0].query_value("platform"), "linux");
  EXPECT_EQ(requests[0].query_value("version"), "1.0.7");
  EXPECT_EQ(requests[0].query_value("since"), "");
  EXPECT_EQ(requests[1].query_value("since"), "2026-05-01T08:00:00.250+00:00");
  EXPECT_EQ(json::parse(read_file(state_file())), json({{"version", 1},
                                                        {"since", "2026-05-01T08:00:00.250+00:00"},
                                                        {"seen_ids", {"a", "b", "d"}}}));
}

TEST_F(PollerTest, SinceFollowsOnlyValidServerTimes) {
  auto task = started();
  struct Step {
    std::optional<std::string> server_time;
    std::optional<std::string> since_after;
  };
  const Step steps[] = {{std::nullopt, std::nullopt},
                        {"2026-05-01T08:00:00+02:00", "2026-05-01T08:00:00+02:00"},
                        {"not a time", "2026-05-01T08:00:00+02:00"},
                        {std::nullopt, "2026-05-01T08:00:00+02:00"}};
  for (const auto& s : steps) {
    feed_.set_body(feed({}, s.server_time));
    poll(*task);
    EXPECT_EQ(task->since(), s.since_after);
  }
}

TEST_F(PollerTest, FailedPollsChangeNothing) {
  auto task = started();
  feed_.set_body(feed({item("a")}, "2026-05-01T08:00:00Z"));
  poll(*task);
  std::string stored = read_file(state_file());
  std::string padding_2mib =
      std::string(2097152 - std::string(R"({"announcements":[],"x":""})").size(), 'p');
  struct Case {
    const char* name;
    fakes::FakeReply reply;
    std::string log;
  };
  const std::string prefix =
      "announcement poll failed; zori poll remains scheduled in 30 minutes: ";
  const Case cases[] = {
      {"error status",
       {503, {}, R"({"error":"down"})"},
       prefix + "announcement service returned an error: 503 Service Unavailable down"},
      {"not JSON", {200, {}, "nope"}, prefix + "decode announcement feed: "},
      {"record without title",
       {200, {}, R"({"announcements":[{"id":"z"}]})"},
       prefix + "decode announcement feed: "},
      {"one byte above 2 MiB",
       {200, {}, R"({"announcements":[],"x":")" + padding_2mib + "p\"}"},
       prefix + "announcement response exceeded 2 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    feed_.set(c.reply);
    Lines lines = poll(*task);
    EXPECT_TRUE(lines.announcements.empty());
    ASSERT_EQ(lines.log.size(), 1u);
    EXPECT_EQ(lines.log[0].substr(0, c.log.size()), c.log);
    EXPECT_EQ(read_file(state_file()), stored);
  }
  // Exactly 2 MiB is read.
  feed_.set({200, {}, R"({"announcements":[],"x":")" + padding_2mib + "\"}"});
  Lines lines = poll(*task);
  EXPECT_TRUE(lines.log.empty());
}

TEST_F(PollerTest, KeepsTheNewest5000Ids) {
  // 4999 ids stored before; the feed offers them again with two new ones, so the 5001st id evicts
  // the oldest (the log broadcast keeps too few lines to watch 5001 being printed here).
  std::vector<std::string> stored;
  std::vector<json> records;
  for (int i = 0; i < 5001; ++i) {
    if (i < 4999) stored.push_back(fmt::format("n{}", i));
    records.push_back(item(fmt::format("n{}", i)));
  }
  write_file(state_file(), json({{"version", 1}, {"seen_ids", stored}}).dump());
  auto task = started();
  feed_.set_body(feed(records));
  Lines lines = poll(*task);
  EXPECT_EQ(lines.announcements, (std::vector<std::string>{"n4999", "n5000"}));
  ASSERT_EQ(task->seen_ids().size(), 5000u);
  EXPECT_EQ(task->seen_ids().front(), "n1");
  // The evicted id is passed on again while the feed still offers it.
  feed_.set_body(feed({item("n0"), item("n2")}));
  EXPECT_EQ(poll(*task).announcements, std::vector<std::string>{"n0"});
}

TEST_F(PollerTest, UnsavedStateStaysInMemory) {
  auto task = started();
  fs::remove(state_file());
  fs::create_directories(state_file() / "blocker");
  feed_.set_body(feed({item("a")}, "2026-05-01T08:00:00Z"));
  Lines lines = poll(*task);
  EXPECT_EQ(lines.announcements, std::vector<std::string>{"a"});
  ASSERT_EQ(lines.log.size(), 1u);
  EXPECT_EQ(
      lines.log[0].rfind(
          "announcement poller could not save unified state: replace announcement state file", 0),
      0u);
  EXPECT_EQ(task->since(), std::nullopt);
  EXPECT_TRUE(poll(*task).announcements.empty());
}

TEST(PollerStart, RepairsAndReplacesTheStateFile) {
  fakes::FakeRendezvous fake;
  TempDir dir;
  fs::path state = fs::path(dir.path()) / "announcement-state.json";
  write_file(state, "{ not json");
  write_file(fs::path(dir.path()) / "announcement-seen.json", "[]");
  write_file(fs::path(dir.path()) / "announcement-since.txt", "x");
  AnnouncementPollerTask task(dir.path(), "en", fake.url());
  bool ok = false;
  Lines lines = lines_during([&] { ok = rt::block_on(task.start()); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(lines.log, std::vector<std::string>{
                           "announcement state file is invalid; starting with an empty state"});
  EXPECT_EQ(read_file(state), "{\n  \"version\": 1,\n  \"since\": null,\n  \"seen_ids\": []\n}");
  EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "announcement-seen.json"));
  EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "announcement-since.txt"));
}

TEST(PollerStart, EndsWhenItCannotPrepare) {
  TempDir dir;
  write_file(dir / "file", "x");
  struct Case {
    const char* name;
    fs::path state_dir;
    std::string url;
    std::string log;
  };
  const Case cases[] = {
      {"folder below a file", fs::path(dir.path()) / "file" / "sub", "http://127.0.0.1:1",
       "announcement poller could not prepare its state directory: "},
      {"bad rendezvous URL", fs::path(dir.path()) / "ok", "ftp://127.0.0.1",
       "announcement poller could not create a service client: "},
  };
  for (const auto& c : cases) {
    AnnouncementPollerTask task(c.state_dir, "en", c.url);
    bool ok = true;
    Lines lines = lines_during([&] { ok = rt::block_on(task.start()); });
    EXPECT_FALSE(ok) << c.name;
    ASSERT_EQ(lines.log.size(), 1u) << c.name;
    EXPECT_EQ(lines.log[0].substr(0, c.log.size()), c.log) << c.name;
  }
}

}  // namespace
