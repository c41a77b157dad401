// The announcement poller inside the real `recv --loop` process, against the fake rendezvous
// service on 127.0.0.1: status lines on standard output, memory across restarts, a broken state
// file, the start-up delay and the conditions that start the poller at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "fakes/fake_rendezvous.h"
#include "support/files_and_tickets.h"
#include "support/process.h"
#include "util/encoding.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using namespace std::chrono_literals;
using nlohmann::json;
using test_support::TempDir;

// The fake answers feed requests on its own server thread while the test body drives receivers, so
// both sides take mutex_ before they touch feed_.
class PollerProcessTest : public ::testing::Test {
 protected:
  PollerProcessTest() {
    fake_.add_route("GET", "/announcements",
                    [this](const fakes::LoggedRequest&, const std::smatch&) {
                      std::lock_guard lock(mutex_);
                      return fakes::FakeReply{200, {}, feed_.dump()};
                    });
  }

  void set_feed(json feed) {
    std::lock_guard lock(mutex_);
    feed_ = std::move(feed);
  }

  test_support::ProcessSpec receiver(std::map<std::string, std::optional<std::string>> env = {},
                                     std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"recv", "--loop", "--no-relay", "--out", dir_ / "in"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto spec = test_support::engine(args);
    spec.env["KAVRI_APP_DATA_DIR"] = data_;
    spec.env["KAVRI_RENDEZVOUS_URL"] = fake_.url();
    spec.env["KAVRI_ANNOUNCEMENT_STARTUP_DELAY_SECONDS"] = "0";
    spec.env["KAVRI_ANNOUNCEMENT_LANG"] = std::nullopt;
    spec.env["KAVRI_SERVICE_ROUTE_FILE"] = dir_ / "route.txt";
    // The caller's entries go in last and win over the defaults above: StartupDelay replaces the
    // zero delay this way, and another test takes the data folder away with nullopt.
    for (auto& [k, v] : env) spec.env[k] = v;
    return spec;
  }

  // Counts over the fake's whole request log, across receivers, until clear_requests empties it.
  size_t feed_requests() const {
    size_t n = 0;
    for (const auto& r : fake_.requests()) n += r.path == "/announcements";
    return n;
  }

  // Runs a receiver until its state file holds `last_id_` (announcement lines are printed before
  // the state is saved) after at least `polls` feed requests in all.
  std::string run_until_polled(size_t polls) {
    test_support::Child child(receiver());
    auto deadline = std::chrono::steady_clock::now() + 30s;
    // Neither condition is enough alone: an old state file may already hold the id, and a request
    // is logged before its answer has been processed. The deadline ends the loop if the receiver
    // never gets there.
    while (
        (feed_requests() < polls || read_file(state_file()).find(last_id_) == std::string::npos) &&
        std::chrono::steady_clock::now() < deadline) {
      child.pump(50ms);
    }
    EXPECT_GE(feed_requests(), polls) << child.out();
    child.pump(100ms);
    return child.out();
  }

  std::vector<std::string> announcement_lines(const std::string& out) const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("ANNOUNCEMENT_RECEIVED", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  std::string decoded(const std::string& line) const {
    // Takes what follows the first tab. Without a tab, find gives npos, npos + 1 wraps to 0 and
    // the whole line is decoded.
    auto bytes = util::base64url_decode(line.substr(line.find('\t') + 1));
    EXPECT_TRUE(bytes);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }

  fs::path state_file() const { return fs::path(data_) / "announcement-state.json"; }

  // Declared before the fake, so that they outlive its server thread, which reads them while a
  // receiver still polls.
  std::mutex mutex_;
  json feed_ = {{"announcements", json::array()}};
  fakes::FakeRendezvous fake_;
  // The JSON quotes are part of the search text, so only a complete string value matches; a bare
  // letter would already be found in the word garbage that one test writes to the state file.
  std::string last_id_ = "\"a\"";
  TempDir dir_;
  // Built from dir_, so it has to stay declared after it: members are initialised in declaration
  // order.
  std::string data_ = dir_ / "app-data";
};

TEST_F(PollerProcessTest, PrintsEachAnnouncementOnceAcrossRestarts) {
  // The odd values each exercise a step: id and title lose their outer spaces, the link's scheme
  // and host become lower case with a final slash, WARNING is reported as info, and the draft is
  // neither printed nor stored as seen.
  set_feed({{"announcements",
             {{{"id", " a "},
               {"title", " Maintenance tonight "},
               {"status", "active"},
               {"priority", "WARNING"},
               {"link", "HTTPS://Status.Example.COM"},
               {"languages", {"en"}}},
              {{"id", "skip"}, {"title", "Draft"}, {"status", "draft"}}}},
            {"server_time", "2026-06-01T10:00:00Z"}});
  std::string out = run_until_polled(1);
  auto lines = announcement_lines(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  EXPECT_EQ(lines[0].substr(0, 22), "ANNOUNCEMENT_RECEIVED\t");
  EXPECT_EQ(
      decoded(lines[0]),
      R"({"id":"a","time":"","title":"Maintenance tonight","content":"","link":"https://status.example.com/",)"
      R"("languages":["en"],"status":"active","priority":"info","category":"notice","platforms":[],)"
      R"("maxVersion":null,"startsAt":null,"expiresAt":null,"actionText":null,"dismissible":true,)"
      R"("createdAt":null,"updatedAt":null})");
  auto first_request = fake_.requests();
  // The Z of the feed's server_time is stored as +00:00. Comparing parsed JSON keeps key order and
  // spacing in the file out of the result.
  EXPECT_EQ(json::parse(read_file(state_file())),
            json({{"version", 1}, {"since", "2026-06-01T10:00:00+00:00"}, {"seen_ids", {"a"}}}));

  // A restarted receiver passes on only what is new, and sends the stored server time back.
  set_feed(
      {{"announcements",
        {{{"id", "a"}, {"title", "Maintenance tonight"}, {"status", "active"}},
         {{"id", "b"}, {"title", "New version"}, {"status", "active"}, {"category", "update"}}}}});
  // The state file still holds "a" from the first run, so waiting for that id could end before the
  // second answer is stored.
  last_id_ = "\"b\"";
  // The log still holds the first run's request, so the total to reach is 1 + 1 = 2.
  out = run_until_polled(2);
  lines = announcement_lines(out);
  ASSERT_EQ(lines.size(), 1u) << out;
  EXPECT_EQ(json::parse(decoded(lines[0]))["id"], "b");
  std::optional<std::string> since;
  for (const auto& r : fake_.requests()) {
    // Later requests overwrite earlier ones, which leaves the value sent by the latest poll.
    if (r.path == "/announcements") since = r.query_value("since");
  }
  EXPECT_EQ(since, "2026-06-01T10:00:00+00:00");
  EXPECT_EQ(json::parse(read_file(state_file()))["seen_ids"], json({"a", "b"}));
}

TEST_F(PollerProcessTest, ReplacesAnUnreadableStateFile) {
  fs::create_directories(data_);
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the receiver starts.
  std::ofstream(state_file()) << "\x01garbage";
  set_feed({{"announcements", {{{"id", "a"}, {"title", "T"}, {"status", "active"}}}}});
  std::string out = run_until_polled(1);
  EXPECT_NE(out.find("announcement state file is invalid; starting with an empty state"),
            std::string::npos)
      << out;
  EXPECT_EQ(announcement_lines(out).size(), 1u);
  EXPECT_EQ(json::parse(read_file(state_file()))["seen_ids"], json({"a"}));
}

TEST_F(PollerProcessTest, StartupDelay) {
  struct Case {
    std::optional<std::string> value;
    std::string line;  // empty: polls at once without a delay line
  };
  // 500 is cut to 120, a value that is no number and an unset variable both give 20, and -5 means
  // no delay.
  const Case cases[] = {
      {"500", "first announcement poll delayed by 120 seconds"},
      {"soon", "first announcement poll delayed by 20 seconds"},
      {std::nullopt, "first announcement poll delayed by 20 seconds"},
      {"-5", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    // Drops the previous case's requests, so the wait and requests()[0] below see this case's
    // receiver.
    fake_.clear_requests();
    test_support::Child child(receiver({{"KAVRI_ANNOUNCEMENT_STARTUP_DELAY_SECONDS", c.value}}));
    if (c.line.empty()) {
      EXPECT_TRUE(fake_.wait_for_requests(1, 30s));
      EXPECT_EQ(fake_.requests()[0].query_value("lang"), "en");
      child.pump(100ms);
      EXPECT_EQ(child.out().find("first announcement poll delayed"), std::string::npos);
    } else {
      EXPECT_TRUE(child.wait_for_output(c.line + "\n", 30s)) << child.out();
    }
  }
}

TEST_F(PollerProcessTest, StartsOnlyForALoopingInternetReceiverWithADataFolder) {
  struct Case {
    const char* name;
    std::map<std::string, std::optional<std::string>> env;
    std::vector<std::string> extra;
  };
  const Case cases[] = {
      {"no data folder", {{"KAVRI_APP_DATA_DIR", std::nullopt}}, {}},
      {"LAN-only", {}, {"--lan-only"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.clear_requests();
    auto spec = receiver(c.env, c.extra);
    if (std::string(c.name) == "LAN-only") {
      // receiver() puts --no-relay in every argument list, so find cannot return end() here, which
      // erase would not accept.
      spec.args.erase(std::find(spec.args.begin(), spec.args.end(), "--no-relay"));
    }
    test_support::Child child(spec);
    // Waiting for this line first keeps a slow start from passing as silence. The delay is 0, so a
    // poller would have no reason to stay quiet for the two seconds below.
    ASSERT_TRUE(child.wait_for_output("loop mode:", 30s)) << child.out() << child.err();
    EXPECT_FALSE(fake_.wait_for_requests(1, 2s));
    EXPECT_FALSE(fs::exists(state_file()));
  }
}

}  // namespace
