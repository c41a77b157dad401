// The room client against the fake service: requests as sent, answers as judged, the claim wait.
#include <gtest/gtest.h>

#include "fakes/fake_rendezvous.h"
#include "service/room_client.h"
#include "support.h"
#include "util/encoding.h"

namespace {

using namespace service_test;
using fakes::Scripted;
using room::RoomClient;
using service_test::reply;

TEST(RoomCodes, NormalizeAndTokens) {
  EXPECT_EQ(RoomClient::normalize_code("ab-c 12"), "ABC12");
  EXPECT_EQ(RoomClient::normalize_code("caf\xC3\xA9"
                                       "9"),
            "CAF9");
  EXPECT_EQ(RoomClient::normalize_code("stra\xC3\x9F"
                                       "e"),
            "STRASSE");
  EXPECT_EQ(RoomClient::normalize_code(" abcde-12345 "), "ABCDE12345");
  EXPECT_TRUE(RoomClient::valid_edit_token(kToken));
  EXPECT_FALSE(RoomClient::valid_edit_token(kToken.substr(1)));
  EXPECT_FALSE(RoomClient::valid_edit_token(kToken + "a"));
  EXPECT_FALSE(RoomClient::valid_edit_token(kToken.substr(1) + "g"));
  EXPECT_FALSE(RoomClient::valid_edit_token(""));
}

TEST(RoomErrBody, StatusReasonAndMessage) {
  std::string long_text(300, 'x');
  EXPECT_EQ(RoomClient::err_body(409, long_text), "409 Conflict " + long_text.substr(0, 120));
  EXPECT_EQ(RoomClient::err_body(404, R"({"error":"expired"})"), "404 Not Found expired");
  std::string number_error = R"({"error":5})";
  EXPECT_EQ(RoomClient::err_body(403, number_error), "403 Forbidden " + number_error);
  EXPECT_EQ(RoomClient::err_body(599, "x"), "599 <unknown status code> x");
  EXPECT_EQ(RoomClient::err_body(429, ""), "429 Too Many Requests ");
  // 120 characters, not bytes.
  std::string wide;
  for (int i = 0; i < 130; ++i) wide += "\xC3\xA9";
  EXPECT_EQ(RoomClient::err_body(500, wide), "500 Internal Server Error " + wide.substr(0, 240));
}

TEST(RoomClient, RequestsAsSent) {
  fakes::FakeRendezvous fake;
  RoomClient rooms(fixed_client(fake.url()));

  auto created = run(rooms.create(kTicket));
  ASSERT_TRUE(created) << created.error().chain();
  auto empty = run(rooms.create_empty("abc-123"));
  ASSERT_TRUE(empty) << empty.error().chain();
  EXPECT_EQ(empty->code, "ABC123");
  EXPECT_EQ(empty->lifetime_secs, 600u);
  auto claimed = run(rooms.claim("abc123", "kn1.receiver"));
  ASSERT_TRUE(claimed) << claimed.error().chain();
  auto fetched = run(rooms.fetch(created->code));
  ASSERT_TRUE(fetched) << fetched.error().chain();
  EXPECT_EQ(*fetched, kTicket);
  ASSERT_TRUE(run(rooms.update(created->code, created->edit_token, "kn1.newer")));
  auto polled = run(rooms.poll_ticket("ABC123"));
  ASSERT_TRUE(polled);
  EXPECT_EQ(polled->kind, room::RoomPollResult::Kind::Claimed);
  EXPECT_EQ(polled->ticket, "kn1.receiver");
  run(rooms.close(created->code, created->edit_token));

  struct Expect {
    std::string method, path;
    std::optional<std::string> token;
    std::string body;
  } expected[] = {
      {"POST", "/room", std::nullopt, R"({"ticket":"kn1.ticket-text"})"},
      {"POST", "/room", std::nullopt, R"({"code":"ABC123"})"},
      {"PUT", "/room/ABC123", std::nullopt, R"({"ticket":"kn1.receiver"})"},
      {"GET", "/room/" + created->code, std::nullopt, ""},
      {"PUT", "/room/" + created->code, created->edit_token, R"({"ticket":"kn1.newer"})"},
      {"GET", "/room/ABC123", std::nullopt, ""},
      {"DELETE", "/room/" + created->code, created->edit_token, ""},
  };
  auto log = fake.requests();
  ASSERT_EQ(log.size(), std::size(expected));
  for (size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i].method, expected[i].method);
    EXPECT_EQ(log[i].path, expected[i].path);
    EXPECT_EQ(log[i].header("X-Edit-Token"), expected[i].token);
    EXPECT_EQ(log[i].body, expected[i].body);
    EXPECT_EQ(log[i].header("User-Agent"), "RarorUvud/1.0.7");
    if (!expected[i].body.empty()) {
      EXPECT_EQ(log[i].header("Content-Type"), "application/json");
    }
  }
  EXPECT_FALSE(fake.room(created->code));
  fetched = run(rooms.fetch(created->code));
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error().chain(),
            "room " + created->code + " not found or expired (rooms live 10 minutes)");
}

TEST(RoomClient, ServiceStateErrors) {
  fakes::FakeRendezvous fake;
  RoomClient rooms(fixed_client(fake.url()));
  ASSERT_TRUE(run(rooms.create_empty("ROOM01")));
  auto again = run(rooms.create_empty("room01"));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().chain(), "room ROOM01 already exists");
  auto unclaimed = run(rooms.fetch("ROOM01"));
  ASSERT_FALSE(unclaimed);
  EXPECT_EQ(unclaimed.error().chain(),
            "room ROOM01 belongs to a sender waiting for its receiver (made by host): receive from "
            "it with recv --claim ROOM01");
  ASSERT_TRUE(run(rooms.claim("ROOM01", kTicket)));
  auto second = run(rooms.claim("ROOM01", kTicket));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().chain(), "room ROOM01 already claimed");
  auto missing = run(rooms.claim("NOPE99", kTicket));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().chain(), "room NOPE99 not found or expired (rooms live 10 minutes)");
  auto wrong_token = run(rooms.update("ROOM01", kToken, kTicket));
  ASSERT_FALSE(wrong_token);
  EXPECT_EQ(wrong_token.error().chain(), "update room failed: 403 Forbidden bad edit token");

  fake.set_room_lifetime(std::chrono::seconds(0));
  ASSERT_TRUE(run(rooms.create_empty("SHORT1")));
  auto expired = run(rooms.poll_ticket("SHORT1"));
  ASSERT_FALSE(expired);
  EXPECT_EQ(expired.error().chain(), "room SHORT1 not found or expired (rooms live 10 minutes)");
}

TEST(RoomClient, BadCodesSendNothing) {
  fakes::FakeRendezvous fake;
  RoomClient rooms(fixed_client(fake.url()));
  const std::string five = "ab-12", nine = "ABCDE1234";
  for (const std::string& code : {five, nine, std::string("--")}) {
    std::string message = "bad room code " + util::quoted(code) + ": expected 6–8 characters";
    EXPECT_EQ(run(rooms.create_empty(code)).error().chain(), message);
    EXPECT_EQ(run(rooms.claim(code, kTicket)).error().chain(), message);
    EXPECT_EQ(run(rooms.fetch(code)).error().chain(), message);
    EXPECT_EQ(run(rooms.wait_for_claim(code, 10)).error().chain(), message);
  }
  EXPECT_EQ(fake.request_count(), 0u);
}

TEST(RoomClient, AnswersAsJudged) {
  fakes::FakeRendezvous fake;
  RoomClient rooms(fixed_client(fake.url()));
  std::vector<std::pair<std::string, std::string>> token = {{"X-Edit-Token", kToken}};
  using Call = std::function<util::Result<std::string>()>;
  auto create = [&] {
    return run(rooms.create(kTicket)).map([](const room::CreatedRoom& r) { return r.code; });
  };
  auto create_empty = [&] {
    return run(rooms.create_empty("ABC123")).map([](const room::EmptyRoom& r) {
      return std::to_string(r.lifetime_secs);
    });
  };
  auto claim = [&] {
    return run(rooms.claim("ABC123", kTicket)).map([](const room::ClaimedRoom& r) {
      return r.edit_token;
    });
  };
  auto fetch = [&] { return run(rooms.fetch("ABC123")); };
  auto update = [&] {
    return run(rooms.update("ABC123", kToken, kTicket)).map([] { return std::string("ok"); });
  };
  struct Case {
    const char* name;
    Call call;
    Scripted answer;
    std::string want;  // "= value" for a result, else the error chain's start
  } cases[] = {
      {"create ok", create, reply(200, R"({"code":"QWE123"})", token), "= QWE123"},
      {"create no token", create, reply(200, R"({"code":"QWE123"})"),
       "create room failed: server returned an invalid X-Edit-Token"},
      {"create short token", create,
       reply(200, R"({"code":"QWE123"})", {{"X-Edit-Token", kToken.substr(1)}}),
       "create room failed: server returned an invalid X-Edit-Token"},
      {"create 500", create, reply(500, R"({"error":"down"})"),
       "create room failed: 500 Internal Server Error down"},
      {"create redirect", create, reply(302, "moved", {{"Location", "/elsewhere"}}),
       "create room failed: 302 Found moved"},
      {"create not JSON", create, reply(200, "<html>", token), "create response is not JSON: "},
      {"create no code", create, reply(200, R"({"room":"x"})", token),
       "create response has no code"},
      {"create unsafe code", create, reply(200, R"({"code":"../x/12"})", token),
       "create response has an invalid code \"../x/12\""},
      {"create unreadable",
       create,
       {Scripted::Action::Truncated, "", "", 200, token, R"({"co)", 1},
       "read create response: "},
      {"create_empty ttl", create_empty, reply(200, R"({"code":"abc123","ttl_secs":120})", token),
       "= 120"},
      {"create_empty fractional ttl", create_empty,
       reply(200, R"({"code":"ABC123","ttl_secs":599.5})", token), "= 600"},
      {"create_empty negative ttl", create_empty,
       reply(200, R"({"code":"ABC123","ttl_secs":-1})", token), "= 600"},
      {"create_empty 409", create_empty, reply(409, R"({"error":"taken"})", token),
       "room ABC123 already exists"},
      {"create_empty 503", create_empty, reply(503, "busy"),
       "create room failed: 503 Service Unavailable busy"},
      {"create_empty no token", create_empty, reply(200, R"({"code":"ABC123"})"),
       "create room failed: server returned an invalid X-Edit-Token"},
      {"create_empty not JSON", create_empty, reply(200, "nope", token),
       "empty-room response is not JSON: "},
      {"create_empty no code", create_empty, reply(200, "{}", token),
       "create response has no code"},
      {"create_empty unreadable",
       create_empty,
       {Scripted::Action::Truncated, "", "", 200, token, "{", 1},
       "read empty-room response: "},
      {"claim ok", claim, reply(200, "not even json", token), "= " + kToken},
      {"claim 403", claim, reply(403, "{}"), "room ABC123 already claimed"},
      {"claim 404", claim, reply(404, "{}"),
       "room ABC123 not found or expired (rooms live 10 minutes)"},
      {"claim 500", claim, reply(500, "x"), "claim room failed: 500 Internal Server Error x"},
      {"claim no token", claim, reply(200, "{}"),
       "claim room failed: server returned an invalid X-Edit-Token"},
      {"fetch ok", fetch, reply(200, R"({"ticket":"kn1.x"})"), "= kn1.x"},
      {"fetch 404", fetch, reply(404, "{}"),
       "room ABC123 not found or expired (rooms live 10 minutes)"},
      {"fetch 429 too long to wait", fetch,
       reply(429, R"({"error":"slow down"})", {{"Retry-After", "3600"}}),
       "fetch room failed: 429 Too Many Requests slow down"},
      {"create a page", create, reply(200, "<html>portal</html>", {{"Content-Type", "text/html"}}),
       "create response is not JSON: the answer is not the rendezvous service's (200 OK, "
       "text/html): \"<html>portal</html>\""},
      {"claim a page", claim, reply(200, "<html>portal</html>", {{"Content-Type", "text/html"}}),
       "claim room failed: the answer is not the rendezvous service's (200 OK, text/html): "
       "\"<html>portal</html>\""},
      {"fetch not JSON", fetch, reply(200, "x"), "fetch response is not JSON: "},
      {"fetch no ticket", fetch, reply(200, R"({"ticket":5})"), "fetch response has no ticket"},
      {"update 204 unreadable",
       update,
       {Scripted::Action::Truncated, "", "", 204, {}, "", 1},
       "= ok"},
      {"update 410 unreadable",
       update,
       {Scripted::Action::Truncated, "", "", 410, {}, "", 1},
       "update room failed: 410 Gone "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.script(c.answer);
    auto r = c.call();
    if (c.want.rfind("= ", 0) == 0) {
      ASSERT_TRUE(r) << r.error().chain();
      EXPECT_EQ(*r, c.want.substr(2));
    } else {
      ASSERT_FALSE(r);
      if (c.want.back() == ' ') {
        EXPECT_EQ(r.error().chain().rfind(c.want, 0), 0u) << r.error().chain();
      } else {
        EXPECT_EQ(r.error().chain(), c.want);
      }
    }
  }
}

TEST(RoomClient, UnexpectedCodeDeletesTheStrayRoom) {
  fakes::FakeRendezvous fake;
  RoomClient rooms(fixed_client(fake.url()));
  fake.script(reply(200, R"({"code":"ZZZ999"})", {{"X-Edit-Token", kToken}}));
  auto r = run(rooms.create_empty("ABC123"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().chain(),
            "room service returned unexpected code ZZZ999 for requested code ABC123");
  auto log = fake.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].method, "DELETE");
  EXPECT_EQ(log[1].path, "/room/ZZZ999");
  EXPECT_EQ(log[1].header("X-Edit-Token"), kToken);
}

TEST(RoomClient, PollStates) {
  fakes::FakeRendezvous fake;
  RoomClient rooms(fixed_client(fake.url()));
  using Kind = room::RoomPollResult::Kind;
  struct Case {
    Scripted answer;
    std::optional<Kind> kind;  // none: an error
    std::string detail;        // the ticket, the wait in seconds, or the error
  } cases[] = {
      {reply(200, R"({"state":"waiting","ticket":"kn1.x"})"), Kind::Waiting, ""},
      {reply(200, R"({"state":"claimed","ticket":"kn1.x"})"), Kind::Claimed, "kn1.x"},
      {reply(200, R"({"state":"claimed"})"), std::nullopt, "claimed room response has no ticket"},
      {reply(200, R"({"state":"gone\"x"})"), std::nullopt,
       R"(room ABC123 returned unknown state "gone\"x")"},
      {reply(200, R"({"waiting":true})"), Kind::Waiting, ""},
      {reply(200, R"({"ticket":"kn1.y"})"), Kind::Claimed, "kn1.y"},
      {reply(200, "{}"), std::nullopt, "room response has no state or ticket"},
      {reply(200, "[]"), std::nullopt, "room response has no state or ticket"},
      {reply(404, "{}"), std::nullopt, "room ABC123 not found or expired (rooms live 10 minutes)"},
      {reply(500, "x"), std::nullopt, "poll room failed: 500 Internal Server Error x"},
      {reply(429, "{}"), Kind::RateLimited, "15"},
      {reply(429, "{}", {{"Retry-After", "5"}}), Kind::RateLimited, "15"},
      {reply(429, "{}", {{"Retry-After", "+60"}}), Kind::RateLimited, "60"},
      {reply(429, "{}", {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}), Kind::RateLimited,
       "15"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.answer.body + " " + std::to_string(c.answer.status));
    LogTap tap;
    fake.script(c.answer);
    auto r = run(rooms.poll_ticket("ABC123"));
    if (!c.kind) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().chain(), c.detail);
      continue;
    }
    ASSERT_TRUE(r) << r.error().chain();
    EXPECT_EQ(r->kind, *c.kind);
    if (*c.kind == Kind::Claimed) {
      EXPECT_EQ(r->ticket, c.detail);
    }
    if (*c.kind == Kind::RateLimited) {
      EXPECT_EQ(std::to_string(r->wait.count()), c.detail);
      auto lines = tap.lines();
      EXPECT_NE(std::find(lines.begin(), lines.end(),
                          "room ABC123 poll rate limited; keeping the room alive and retrying in " +
                              c.detail + "s"),
                lines.end());
    }
  }
}

TEST(RoomClient, WaitForClaim) {
  fakes::FakeRendezvous fake;
  {
    // A limit of 0 counts as 1 s: one poll at once, the expiry after the 1 s sleep.
    auto clock = std::make_shared<FakeClock>();
    RoomClient rooms(fixed_client(fake.url(), fast_options(clock)));
    ASSERT_TRUE(run(rooms.create_empty("WAIT01")));
    fake.clear_requests();
    auto r = run(rooms.wait_for_claim("wait-01", 0));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().chain(), "room WAIT01 expired while waiting for the receiver");
    EXPECT_EQ(fake.request_count(), 1u);
    EXPECT_EQ(clock->sleeps(), (std::vector<std::chrono::milliseconds>{1s}));
  }
  {
    // The third poll is rate limited: every later poll waits 15 s.
    auto clock = std::make_shared<FakeClock>();
    RoomClient rooms(fixed_client(fake.url(), fast_options(clock)));
    ASSERT_TRUE(run(rooms.create_empty("WAIT02")));
    fake.script(reply(200, R"({"state":"waiting"})"));
    fake.script(reply(200, R"({"state":"waiting"})"));
    fake.script(reply(429, "{}"));
    fake.script(reply(200, R"({"state":"waiting"})"));
    fake.script(reply(200, R"({"state":"claimed","ticket":"kn1.got"})"));
    auto r = run(rooms.wait_for_claim("WAIT02", 600));
    ASSERT_TRUE(r) << r.error().chain();
    EXPECT_EQ(*r, "kn1.got");
    EXPECT_EQ(clock->sleeps(), (std::vector<std::chrono::milliseconds>{2s, 2s, 15s, 15s}));
  }
  {
    // A sleep never passes the deadline.
    auto clock = std::make_shared<FakeClock>();
    RoomClient rooms(fixed_client(fake.url(), fast_options(clock)));
    ASSERT_TRUE(run(rooms.create_empty("WAIT03")));
    auto r = run(rooms.wait_for_claim("WAIT03", 5));
    ASSERT_FALSE(r);
    EXPECT_EQ(clock->sleeps(), (std::vector<std::chrono::milliseconds>{2s, 2s, 1s}));
  }
}

TEST(RoomClient, CloseAndCloseRoomNeverFail) {
  fakes::FakeRendezvous fake;
  RoomClient rooms(fixed_client(fake.url()));
  LogTap tap;
  run(rooms.close("GONE01", kToken));
  RoomClient unreachable(fixed_client(fakes::closed_port_url()));
  run(unreachable.close("GONE01", kToken));
  run(room::close_room(std::nullopt));
  EXPECT_TRUE(tap.lines().empty());
  std::optional<room::RoomHandle> handle = room::RoomHandle{unreachable, "GONE01", kToken};
  run(room::close_room(handle));
  EXPECT_EQ(tap.lines(), (std::vector<std::string>{"room GONE01 closed"}));
}

}  // namespace
