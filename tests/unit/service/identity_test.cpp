// The identity client and code resolution against the fake service.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "core/ticket.h"
#include "fakes/fake_rendezvous.h"
#include "p2p/keys.h"
#include "service/identity_client.h"
#include "service/resolve.h"
#include "service/room_code.h"
#include "support.h"

namespace {

using namespace service_test;
using fakes::Scripted;
using room::IdentityClient;
using service_test::reply;

const std::string kHash = std::string(64, 'a');

TEST(IdentityClient, RequestsAsSent) {
  fakes::FakeRendezvous fake;
  IdentityClient ids(fixed_client(fake.url()));
  auto token = run(ids.register_code(" abcde-12345 ", "Desk", "ep", "kn1.a", kHash, "1.0.7"));
  ASSERT_TRUE(token) << token.error().chain();
  EXPECT_TRUE(room::valid_edit_token(*token));
  auto pending = run(ids.heartbeat("ABCDE12345", *token, "Desk 2", "kn1.b", std::nullopt, "1.0.7"));
  ASSERT_TRUE(pending) << pending.error().chain();
  EXPECT_EQ(*pending, 0u);
  ASSERT_TRUE(run(ids.set_status("ABCDE12345", *token, "offline", std::nullopt, "1.0.7")));
  auto record = run(ids.get("abcde12345"));
  ASSERT_TRUE(record) << record.error().chain();
  EXPECT_EQ(record->name, "Desk 2");
  EXPECT_EQ(record->ticket, "kn1.b");
  EXPECT_FALSE(record->online);

  struct Expect {
    std::string method, path;
    std::optional<std::string> token;
    std::string body;
  } expected[] = {
      {"POST", "/identity", std::nullopt,
       R"({"clientVersion":"1.0.7","code":"ABCDE12345","deviceType":"linux","endpointId":"ep",)"
       R"("machineIdHash":")" +
           kHash + R"(","name":"Desk","ticket":"kn1.a"})"},
      {"PUT", "/identity/ABCDE12345", *token,
       R"({"clientVersion":"1.0.7","deviceType":"linux","name":"Desk 2","status":"online","ticket":"kn1.b"})"},
      {"PUT", "/identity/ABCDE12345", *token,
       R"({"clientVersion":"1.0.7","deviceType":"linux","status":"offline"})"},
      {"GET", "/identity/ABCDE12345", std::nullopt, ""},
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
  }
}

TEST(IdentityClient, StatusBodyWithMachineIdHash) {
  fakes::FakeRendezvous fake;
  IdentityClient ids(fixed_client(fake.url()));
  fake.script(reply(200, "{}"));
  ASSERT_TRUE(run(ids.set_status("ABCDE12345", kToken, "online", kHash, "1.0.7")));
  EXPECT_EQ(fake.requests().at(0).body,
            R"({"clientVersion":"1.0.7","deviceType":"linux","machineIdHash":")" + kHash +
                R"(","status":"online"})");
}

TEST(IdentityClient, LocalChecksSendNothing) {
  fakes::FakeRendezvous fake;
  IdentityClient ids(fixed_client(fake.url()));
  const std::string nine = "ABCDE1234";
  const std::string wrong = "identity code must be exactly 10 letters or digits";
  EXPECT_EQ(run(ids.get(nine)).error().chain(), wrong);
  EXPECT_EQ(run(ids.register_code(nine, "n", "e", "t", std::nullopt, "1.0.7")).error().chain(),
            wrong);
  EXPECT_EQ(run(ids.heartbeat(nine, kToken, "n", "t", std::nullopt, "1.0.7")).error().chain(),
            wrong);
  EXPECT_EQ(run(ids.set_status(nine, kToken, "offline", std::nullopt, "1.0.7")).error().chain(),
            wrong);
  EXPECT_EQ(run(ids.set_status("ABCDE12345", kToken.substr(1), "offline", std::nullopt, "1.0.7"))
                .error()
                .chain(),
            "identity status update requires a valid X-Edit-Token");
  EXPECT_EQ(
      run(ids.set_status("ABCDE12345", kToken, "away", std::nullopt, "1.0.7")).error().chain(),
      "invalid identity status \"away\"");
  EXPECT_EQ(fake.request_count(), 0u);
}

TEST(IdentityClient, AnswersAsJudged) {
  fakes::FakeRendezvous fake;
  IdentityClient ids(fixed_client(fake.url()));
  std::vector<std::pair<std::string, std::string>> token = {{"X-Edit-Token", kToken}};
  auto get = [&]() -> util::Result<std::string> {
    auto r = run(ids.get("ABCDE12345"));
    if (!r) return util::fail(r.error());
    return r->code + "/" + r->ticket.value_or("none") + "/" + (r->online ? "on" : "off") + "/" +
           std::to_string(r->last_seen_secs);
  };
  auto reg = [&] {
    return run(ids.register_code("ABCDE12345", "n", "e", "t", std::nullopt, "1.0.7"));
  };
  auto beat = [&]() -> util::Result<std::string> {
    auto r = run(ids.heartbeat("ABCDE12345", kToken, "n", "t", std::nullopt, "1.0.7"));
    if (!r) return util::fail(r.error());
    return std::to_string(*r);
  };
  auto status = [&]() -> util::Result<std::string> {
    auto r = run(ids.set_status("ABCDE12345", kToken, "offline", std::nullopt, "1.0.7"));
    if (!r) return util::fail(r.error());
    return std::string("ok");
  };
  auto record = [](std::string extra) {
    return R"({"state":"registered","code":"ABCDE12345","name":"n","endpointId":"e","online":true,)" +
           extra + "}";
  };
  struct Case {
    const char* name;
    std::function<util::Result<std::string>()> call;
    Scripted answer;
    std::string want;  // "= value", or the error chain (a prefix when it ends with a blank)
  } cases[] = {
      {"get ok", get, reply(200, record(R"("last_seen_secs":3,"ticket":"kn1.t")")),
       "= ABCDE12345/kn1.t/on/3"},
      {"get lower-case code", get,
       reply(
           200,
           R"({"state":"registered","code":"abcde12345","name":"n","endpointId":"e","online":false,"last_seen_secs":0})"),
       "= abcde12345/none/off/0"},
      {"get ticket number", get, reply(200, record(R"("last_seen_secs":3,"ticket":5)")),
       "= ABCDE12345/none/on/3"},
      {"get ticket null", get, reply(200, record(R"("last_seen_secs":3,"ticket":null)")),
       "= ABCDE12345/none/on/3"},
      {"get 404", get, reply(404, "{}"), "identity code ABCDE12345 not found"},
      {"get 404 unreadable",
       get,
       {Scripted::Action::Truncated, "", "", 404, {}, "x", 1},
       "read identity response: "},
      {"get 500", get, reply(500, R"({"error":"db"})"),
       "get identity failed: 500 Internal Server Error db"},
      {"get not JSON", get, reply(200, "x"), "identity response is not valid JSON: "},
      {"get no state", get, reply(200, "{}"), "identity response has no state"},
      {"get no code", get, reply(200, R"({"state":"registered"})"),
       "identity response has no code"},
      {"get no name", get, reply(200, R"({"state":"registered","code":"ABCDE12345","name":null})"),
       "identity response has no name"},
      {"get no endpoint", get,
       reply(200, R"({"state":"registered","code":"ABCDE12345","name":"n"})"),
       "identity response has no endpointId"},
      {"get online text", get,
       reply(
           200,
           R"({"state":"registered","code":"ABCDE12345","name":"n","endpointId":"e","online":"true","last_seen_secs":1})"),
       "identity response has no online status"},
      {"get negative seen", get, reply(200, record(R"("last_seen_secs":-1)")),
       "identity response has no last_seen_secs"},
      {"get fractional seen", get, reply(200, record(R"("last_seen_secs":12.5)")),
       "identity response has no last_seen_secs"},
      {"get exponent seen", get, reply(200, record(R"("last_seen_secs":1e3)")),
       "identity response has no last_seen_secs"},
      {"get expired", get,
       reply(
           200,
           R"({"state":"expired","code":"ABCDE12345","name":"n","endpointId":"e","online":true,"last_seen_secs":1})"),
       "identity service returned unexpected state \"expired\""},
      {"get other code", get,
       reply(
           200,
           R"({"state":"registered","code":"ABCDE12346","name":"n","endpointId":"e","online":true,"last_seen_secs":1})"),
       "identity service returned a different code than requested"},
      {"register ok", reg, reply(200, R"({"code":"abcde12345"})", token), "= " + kToken},
      {"register no token", reg, reply(200, R"({"code":"ABCDE12345"})"),
       "register identity failed: server returned an invalid X-Edit-Token"},
      {"register short token", reg,
       reply(200, R"({"code":"ABCDE12345"})", {{"X-Edit-Token", kToken.substr(1)}}),
       "register identity failed: server returned an invalid X-Edit-Token"},
      {"register 409 with token", reg, reply(409, "{}", token),
       "identity code ABCDE12345 already exists"},
      {"register 500", reg, reply(500, ""), "register identity failed: 500 Internal Server Error "},
      {"register 403 mismatch", reg, reply(403, R"({"error":"machine_mismatch"})"),
       "register identity failed: 403 Forbidden machine_mismatch"},
      {"register not JSON", reg, reply(200, "x", token),
       "identity registration response is not valid JSON: "},
      {"register no code", reg, reply(200, "{}", token),
       "identity registration response has no code"},
      {"register other code", reg, reply(200, R"({"code":"ZZZZZ11111"})", token),
       "identity service registered a different code than requested"},
      {"heartbeat empty body", beat, reply(200, ""), "= 0"},
      {"heartbeat empty object", beat, reply(200, "{}"), "= 0"},
      {"heartbeat negative", beat, reply(200, R"({"pending_staging":-3})"), "= 0"},
      {"heartbeat four", beat, reply(200, R"({"pending_staging":4})"), "= 4"},
      {"heartbeat unreadable ok",
       beat,
       {Scripted::Action::Truncated, "", "", 200, {}, "{", 1},
       "= 0"},
      {"heartbeat mismatch", beat, reply(403, R"({"error":"machine_mismatch"})"),
       "identity heartbeat failed: 403 Forbidden machine_mismatch"},
      {"heartbeat 404", beat, reply(404, R"({"error":"gone"})"),
       "identity heartbeat failed: 404 Not Found gone"},
      {"status 500", status, reply(500, "no"),
       "identity status update failed: 500 Internal Server Error no"},
      {"status 204", status, reply(204, ""), "= ok"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.script(c.answer);
    auto r = c.call();
    if (c.want.rfind("= ", 0) == 0) {
      ASSERT_TRUE(r) << r.error().chain();
      EXPECT_EQ(*r, c.want.substr(2));
    } else if (c.want.back() == ' ') {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().chain().rfind(c.want, 0), 0u) << r.error().chain();
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().chain(), c.want);
    }
  }
}

TEST(IdentityClient, UnreachableServiceContext) {
  IdentityClient ids(fixed_client(fakes::closed_port_url()));
  auto r = run(ids.get("ABCDE12345"));
  ASSERT_FALSE(r);
  EXPECT_EQ(
      r.error().chain().rfind("identity service unreachable (GET /identity): GET /identity failed "
                              "after 3 attempts: GET /identity failed: ",
                              0),
      0u)
      << r.error().chain();
}

std::string ticket_of(const p2p::SecretKey& key) {
  p2p::EndpointAddr addr;
  addr.id = key.public_key();
  return engine::encode_ticket(addr);
}

TEST(ResolveCodeTicket, IdentityAndRoomCodes) {
  fakes::FakeRendezvous fake;
  ::setenv("KAVRI_RENDEZVOUS_URL", fake.url().c_str(), 1);
  auto key = p2p::SecretKey::generate();
  std::string ticket = ticket_of(key);
  std::string id = key.public_key().to_hex();
  std::string upper = id;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  auto other = ticket_of(p2p::SecretKey::generate());

  auto put = [&](std::string code, bool online, std::optional<std::string> t, std::string ep) {
    fakes::FakeIdentity i;
    i.name = "n";
    i.endpoint_id = std::move(ep);
    i.ticket = std::move(t);
    i.online = online;
    i.last_seen_secs = 42;
    i.token = kToken;
    fake.put_identity(code, i);
  };
  put("ONLINE0001", true, ticket, id);
  put("OFFLINE001", false, ticket, id);
  put("NOTICKET01", true, std::nullopt, id);
  put("OTHERID001", true, other, id);
  put("UPPERID001", true, ticket, upper);
  put("BADTICKET1", true, std::string("kn1.!!"), id);
  fakes::FakeRoom room;
  room.ticket = "kn1.room-ticket";
  room.expires = std::chrono::steady_clock::now() + std::chrono::hours(1);
  fake.put_room("ROOM42", room);
  fakes::FakeRoom empty;
  empty.empty_created = true;
  empty.expires = room.expires;
  fake.put_room("EMPTY42", empty);

  struct Case {
    std::string code;
    std::string want;  // "= ticket" or the error (a prefix when it ends with a blank)
  } cases[] = {
      {"online-0001", "= " + ticket},
      {"OFFLINE001", "identity code OFFLINE001 is offline (last seen 42 seconds ago)"},
      {"NOTICKET01", "identity response has no current ticket"},
      {"OTHERID001", "identity service returned a ticket for a different endpoint ID"},
      {"UPPERID001", "identity service returned a ticket for a different endpoint ID"},
      {"BADTICKET1", "ticket is not valid base64url: "},
      {"MISSING001", "identity code MISSING001 not found"},
      {"room-42", "= kn1.room-ticket"},
      {"EMPTY42",
       "room EMPTY42 belongs to a sender waiting for its receiver (made by host): receive from it "
       "with recv --claim EMPTY42"},
      {"GONE42", "room GONE42 not found or expired (rooms live 10 minutes)"},
      {"abcde-123456", "bad room code \"ABCDE123456\": expected 6–8 characters"},
      {"-- !", "bad room code \"\": expected 6–8 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto r = run(service::resolve_code_ticket(std::nullopt, c.code));
    if (c.want.rfind("= ", 0) == 0) {
      ASSERT_TRUE(r) << r.error().chain();
      EXPECT_EQ(*r, c.want.substr(2));
    } else if (c.want.back() == ' ') {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().chain().rfind(c.want, 0), 0u) << r.error().chain();
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().chain(), c.want);
    }
  }
  ::unsetenv("KAVRI_RENDEZVOUS_URL");
  auto bad_url = run(service::resolve_code_ticket(std::string("nope://x"), "ABC"));
  ASSERT_FALSE(bad_url);
  EXPECT_EQ(bad_url.error().chain(),
            "rendezvous URL must start with http:// or https://: nope://x");
}

}  // namespace
