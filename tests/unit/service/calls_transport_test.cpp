// Every room and identity call over a failing transport: three attempts with waits of 2 s and 4 s
// (on the test's clock), then the call's own context over the send's chain; and an error status,
// which is final after one request.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/fake_rendezvous.h"
#include "service/identity_client.h"
#include "service/room_client.h"
#include "support.h"

namespace {

using namespace service_test;

struct Call {
  std::string label;         // the send's label
  std::string context;       // the call's context when the send gives up
  std::string status_error;  // the call's error for a 503 answer with {"error":"busy"}
  std::function<util::Result<void>(const service::ServiceClient&)> run;
};

template <typename T>
util::Result<void> drop_value(util::Result<T> r) {
  if (!r) return util::fail(std::move(r.error()));
  return {};
}

std::vector<Call> calls() {
  auto rooms = [](const service::ServiceClient& c) { return room::RoomClient(c); };
  auto ids = [](const service::ServiceClient& c) { return room::IdentityClient(c); };
  return {
      {"POST /room", "rendezvous unreachable (POST /room)",
       "create room failed: 503 Service Unavailable busy",
       [=](const auto& c) { return drop_value(run(rooms(c).create(kTicket))); }},
      {"POST /room empty room", "rendezvous unreachable (POST /room)",
       "create room failed: 503 Service Unavailable busy",
       [=](const auto& c) { return drop_value(run(rooms(c).create_empty("ABC123"))); }},
      {"PUT /room claim", "rendezvous unreachable (PUT /room claim)",
       "claim room failed: 503 Service Unavailable busy",
       [=](const auto& c) { return drop_value(run(rooms(c).claim("ABC123", kTicket))); }},
      {"GET /room", "rendezvous unreachable (GET /room)",
       "fetch room failed: 503 Service Unavailable busy",
       [=](const auto& c) { return drop_value(run(rooms(c).fetch("ABC123"))); }},
      {"PUT /room", "rendezvous unreachable (PUT /room)",
       "update room failed: 503 Service Unavailable busy",
       [=](const auto& c) { return run(rooms(c).update("ABC123", kToken, kTicket)); }},
      {"GET /room poll", "rendezvous unreachable (GET /room poll)",
       "poll room failed: 503 Service Unavailable busy",
       [=](const auto& c) { return drop_value(run(rooms(c).poll_ticket("ABC123"))); }},
      {"GET /identity", "identity service unreachable (GET /identity)",
       "get identity failed: 503 Service Unavailable busy",
       [=](const auto& c) { return drop_value(run(ids(c).get("ABCDE12345"))); }},
      {"POST /identity", "identity service unreachable (POST /identity)",
       "register identity failed: 503 Service Unavailable busy",
       [=](const auto& c) {
         return drop_value(run(ids(c).register_code("ABCDE12345", "Desk", std::string(64, 'a'),
                                                    kTicket, std::nullopt, "1.0.7")));
       }},
      {"PUT /identity", "identity service unreachable (PUT /identity)",
       "identity heartbeat failed: 503 Service Unavailable busy",
       [=](const auto& c) {
         return drop_value(
             run(ids(c).heartbeat("ABCDE12345", kToken, "Desk", kTicket, std::nullopt, "1.0.7")));
       }},
      {"PUT /identity status", "identity service unreachable (PUT /identity status)",
       "identity status update failed: 503 Service Unavailable busy",
       [=](const auto& c) {
         return run(ids(c).set_status("ABCDE12345", kToken, "offline", std::nullopt, "1.0.7"));
       }},
  };
}

TEST(CallsOverTransport, NoAnswerIsRetriedThreeTimes) {
  std::string down = fakes::closed_port_url();
  for (const auto& call : calls()) {
    SCOPED_TRACE(call.label);
    auto clock = std::make_shared<FakeClock>();
    auto options = fast_options(clock);
    options.retry_waits = service::kSendRetryWaits;
    auto r = call.run(fixed_client(down, options));
    ASSERT_FALSE(r);
    EXPECT_EQ(clock->sleeps(), (std::vector<std::chrono::milliseconds>{2s, 4s}));
    const auto& frames = r.error().frames();
    ASSERT_EQ(frames.size(), 4u) << r.error().chain();
    EXPECT_EQ(frames[0].message, call.context);
    EXPECT_EQ(frames[1].message, call.label + " failed after 3 attempts");
    EXPECT_EQ(frames[2].message, call.label + " failed");
  }
}

TEST(CallsOverTransport, AnErrorStatusIsFinal) {
  fakes::FakeRendezvous fake;
  for (const auto& call : calls()) {
    SCOPED_TRACE(call.label);
    fake.clear_requests();
    fake.script({fakes::Scripted::Action::Reply, "", "", 503, {}, R"({"error":"busy"})", 1});
    auto clock = std::make_shared<FakeClock>();
    auto options = fast_options(clock);
    options.retry_waits = service::kSendRetryWaits;
    auto r = call.run(fixed_client(fake.url(), options));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().chain(), call.status_error);
    EXPECT_EQ(fake.request_count(), 1u);
    EXPECT_TRUE(clock->sleeps().empty());
  }
}

}  // namespace
