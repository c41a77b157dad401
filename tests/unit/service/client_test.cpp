// The service client: base URLs, the choice of route, retries of transport failures only, and what
// every request carries.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fakes/fake_rendezvous.h"
#include "service/client.h"
#include "service/settings.h"
#include "support.h"
#include "util/encoding.h"

namespace {

using namespace service_test;
using service::HttpRequest;

service::ServiceClient::RequestBuilder get(std::string path) {
  return [path](const std::string& base) {
    HttpRequest r;
    r.url = base + path;
    return r;
  };
}

TEST(NormalizeBase, TrimsAndChecksTheScheme) {
  struct Case {
    std::string in;
    std::string out;  // empty: an error
  } cases[] = {
      {"  https://rv.example.test///  ", "https://rv.example.test"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
      {"https://rv.example.test/api/", "https://rv.example.test/api"},
      {"HTTPS://rv.example.test", ""},
      {"ftp://rv.example.test", ""},
      {"rv.example.test", ""},
  };
  for (const auto& c : cases) {
    auto r = service::normalize_base(c.in);
    if (c.out.empty()) {
      ASSERT_FALSE(r) << c.in;
      std::string trimmed(util::trim(c.in));
      while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
      EXPECT_EQ(r.error().chain(),
                "rendezvous URL must start with http:// or https://: " + trimmed);
    } else {
      ASSERT_TRUE(r) << c.in;
      EXPECT_EQ(*r, c.out);
    }
  }
}

TEST(ServiceClientBuild, ChoosesTheRoute) {
  ::unsetenv("KAVRI_RENDEZVOUS_URL");
  auto explicit_base = service::ServiceClient::build(std::string(" http://127.0.0.1:9/ "));
  ASSERT_TRUE(explicit_base);
  ASSERT_TRUE(std::holds_alternative<service::FixedRoute>(explicit_base->route()));
  EXPECT_EQ(std::get<service::FixedRoute>(explicit_base->route()).base, "http://127.0.0.1:9");

  auto bad = service::ServiceClient::build(std::string("ws://x"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().chain(), "rendezvous URL must start with http:// or https://: ws://x");

  ::setenv("KAVRI_RENDEZVOUS_URL", "http://127.0.0.1:10//", 1);
  auto from_env = service::ServiceClient::build(std::string("   "));
  ASSERT_TRUE(from_env);
  EXPECT_EQ(std::get<service::FixedRoute>(from_env->route()).base, "http://127.0.0.1:10");
  ::setenv("KAVRI_RENDEZVOUS_URL", "mailto:x", 1);
  EXPECT_FALSE(service::ServiceClient::build(std::nullopt));

  ::setenv("KAVRI_RENDEZVOUS_URL", "  ", 1);
  auto managed = service::ServiceClient::build(std::nullopt);
  ASSERT_TRUE(managed);
  ASSERT_TRUE(std::holds_alternative<service::ManagedRoute>(managed->route()));
  auto& manager = std::get<service::ManagedRoute>(managed->route()).manager;
  EXPECT_EQ(manager->primary_base(), service::builtin_primary_base());
  EXPECT_EQ(manager->backup_base(), service::builtin_backup_base());
  EXPECT_EQ(manager->backup_base().rfind("https://", 0), 0u);
  ::unsetenv("KAVRI_RENDEZVOUS_URL");
}

TEST(ServiceClientSend, RetriesTransportFailuresWithTwoAndFourSecondWaits) {
  auto clock = std::make_shared<FakeClock>();
  service::ServiceClientOptions options = fast_options(clock);
  options.retry_waits = service::kSendRetryWaits;
  auto client = fixed_client(fakes::closed_port_url(), options);
  auto r = run(client.send("GET /room", get("/room/ABC123")));
  ASSERT_FALSE(r);
  EXPECT_EQ(clock->sleeps(), (std::vector<std::chrono::milliseconds>{2s, 4s}));
  const auto& frames = r.error().frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].message, "GET /room failed after 3 attempts");
  EXPECT_EQ(frames[1].message, "GET /room failed");
  EXPECT_NE(frames[2].message.find("error sending request for url"), std::string::npos);
}

TEST(ServiceClientSend, ReturnsAnyHttpAnswerWithoutRetry) {
  fakes::FakeRendezvous fake;
  struct Case {
    int status;
    std::vector<std::pair<std::string, std::string>> headers;
  } cases[] = {{500, {}}, {404, {}}, {302, {{"Location", "/announcements"}}}};
  auto clock = std::make_shared<FakeClock>();
  auto client = fixed_client(fake.url(), fast_options(clock));
  for (const auto& c : cases) {
    fake.clear_requests();
    fake.script({fakes::Scripted::Action::Reply, "", "", c.status, c.headers, "{}", 1});
    auto r = run(client.send("GET /room", get("/room/ABC123")));
    ASSERT_TRUE(r) << c.status;
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(fake.request_count(), 1u) << "redirects are not followed, errors are not retried";
  }
  EXPECT_TRUE(clock->sleeps().empty());
}

// "429 Too Many Requests" is waited out for the Retry-After it gives (5 s without one), up to
// three times, then returned; a wait above a minute is not waited for, and a caller with a pace
// of its own gets the answer at once.
TEST(ServiceClientSend, RateLimitsAreWaitedOutForTheTimeTheyAsk) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::string name;
    Headers headers;
    int times;  // answers of 429 before the service answers as usual
    service::ServiceClient::RateLimits mode;
    long status;
    std::vector<std::chrono::milliseconds> sleeps;
  };
  using Mode = service::ServiceClient::RateLimits;
  const std::vector<Case> cases = {
      {"asked", {{"Retry-After", "7"}}, 2, Mode::WaitOut, 404, {7s, 7s}},
      {"not told", {}, 1, Mode::WaitOut, 404, {5s}},
      {"still limited", {{"Retry-After", "2"}}, 4, Mode::WaitOut, 429, {2s, 2s, 2s}},
      {"too long", {{"Retry-After", "900"}}, 1, Mode::WaitOut, 429, {}},
      {"own pace", {{"Retry-After", "7"}}, 1, Mode::Return, 429, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeRendezvous fake;
    auto clock = std::make_shared<FakeClock>();
    auto client = fixed_client(fake.url(), fast_options(clock));
    fake.script({fakes::Scripted::Action::Reply, "", "", 429, c.headers, "{}", c.times});
    auto r = run(client.send("GET /room", get("/room/ABC123"), c.mode));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(clock->sleeps(), c.sleeps);
  }
}

TEST(ServiceClientSend, EveryRequestCarriesTheUserAgent) {
  fakes::FakeRendezvous fake;
  auto client = fixed_client(fake.url());
  ASSERT_TRUE(run(client.send("GET /announcements", get("/announcements"))));
  auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("User-Agent"), "RarorUvud/1.0.7");
}

TEST(ServiceClientSend, NamesTheFailureKind) {
  fakes::SilentServer silent;
  service::ServiceClientOptions options = fast_options();
  options.http.request_timeout = 200ms;
  auto timeout_client = fixed_client(silent.url(), options);
  auto t = run(timeout_client.send_current(get("/room/ABC123")));
  ASSERT_FALSE(t);
  EXPECT_EQ(service::transport_failure_kind(t.error()), "timeout");

  auto refused = fixed_client(fakes::closed_port_url());
  auto c = run(refused.send_current(get("/room/ABC123")));
  ASSERT_FALSE(c);
  EXPECT_EQ(service::transport_failure_kind(c.error()), "connection/DNS/TLS");
}

TEST(ServiceClientSend, AbandoningTheWaitEndsTheRequestAtOnce) {
  fakes::SilentServer silent;
  auto client = fixed_client(silent.url());
  auto started = std::chrono::steady_clock::now();
  using namespace asio::experimental::awaitable_operators;
  auto raced = [&]() -> asio::awaitable<bool> {
    auto which = co_await (client.send("GET /room", get("/room/ABC123")) ||
                           rt::sleep_for(std::chrono::milliseconds(100)));
    co_return which.index() == 1;
  };
  EXPECT_TRUE(run(raced()));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
}

}  // namespace
