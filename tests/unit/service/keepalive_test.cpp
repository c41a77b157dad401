// The keep-alive tasks of a long-running receiver against the fake service, on a clock whose waits
// take no time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "fakes/fake_rendezvous.h"
#include "service/identity_keepalive.h"
#include "service/room_code.h"
#include "service/room_keepalive.h"
#include "service/staged_pickup.h"
#include "support.h"

namespace {

using namespace service_test;
using fakes::Scripted;
using OutputLines = std::vector<std::string>;

Scripted reply(std::string method, std::string path, int status, std::string body) {
  return {
      Scripted::Action::Reply, std::move(method), std::move(path), status, {}, std::move(body), 1};
}

// Runs the task until its clock parks it or it ends by itself; true when it ended by itself.
bool drive(asio::awaitable<void> task, FakeClock& clock) {
  rt::Runtime::get().start();
  auto handle = rt::spawn_scoped(std::move(task));
  auto deadline = std::chrono::steady_clock::now() + 20s;
  bool parked = false;
  while (!handle.finished() && std::chrono::steady_clock::now() < deadline) {
    if (clock.wait_parked(10ms)) {
      parked = true;
      break;
    }
  }
  handle.abort();
  while (!handle.finished() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  return !parked;
}

std::string token_of(const OutputLines& lines, size_t index) {
  size_t seen = 0;
  for (const auto& l : lines) {
    std::string_view v = l;
    for (std::string_view prefix :
         {"raw: REMOTE_ROOM_TOKEN\t", "status: REMOTE_IDENTITY_TOKEN\t"}) {
      if (v.rfind(prefix, 0) == 0 && seen++ == index) return std::string(v.substr(prefix.size()));
    }
  }
  return "";
}

std::vector<std::string> requests(const fakes::FakeRendezvous& fake) {
  std::vector<std::string> out;
  for (const auto& r : fake.requests()) out.push_back(r.method + " " + r.path);
  return out;
}

service::RoomKeepAliveInputs room_inputs(std::string code,
                                         std::optional<std::string> token = std::nullopt) {
  auto counter = std::make_shared<int>(0);
  return {[counter] { return "kn1.ticket-" + std::to_string(++*counter); }, std::nullopt,
          std::move(code), std::move(token)};
}

TEST(RoomKeepAlive, CreatesPublishesAndReplacesTheRoom) {
  fakes::FakeRendezvous fake;
  auto clock = std::make_shared<FakeClock>(2);
  Captured out;
  EXPECT_FALSE(
      drive(service::run_persistent_receiver_room(fixed_client(fake.url(), fast_options(clock)),
                                                  room_inputs("KEEP01"), out.output()),
            *clock));
  OutputLines lines = out.lines();
  std::string first = token_of(lines, 0), second = token_of(lines, 1);
  EXPECT_TRUE(room::valid_edit_token(first));
  EXPECT_TRUE(room::valid_edit_token(second));
  EXPECT_NE(first, second);
  EXPECT_EQ(lines, (OutputLines{"raw: REMOTE_ROOM_TOKEN\t" + first,
                                "log: persistent receive room KEEP01 is online",
                                "raw: REMOTE_ROOM_TOKEN\t" + second,
                                "log: persistent receive room KEEP01 is online"}));
  EXPECT_EQ(clock->sleeps(), (std::vector<std::chrono::milliseconds>{570s, 570s}));
  EXPECT_EQ(requests(fake), (OutputLines{"POST /room", "PUT /room/KEEP01", "DELETE /room/KEEP01",
                                         "POST /room", "PUT /room/KEEP01"}));
  auto log = fake.requests();
  EXPECT_EQ(log[1].header("X-Edit-Token"), first);
  EXPECT_EQ(log[1].body, R"({"ticket":"kn1.ticket-1"})");
  EXPECT_EQ(log[2].header("X-Edit-Token"), first);
  EXPECT_EQ(log[4].body, R"({"ticket":"kn1.ticket-2"})");
  EXPECT_EQ(fake.room("KEEP01")->ticket, "kn1.ticket-2");
}

TEST(RoomKeepAlive, AKnownTokenIsUsedOnceAndAStaleOneRecreatesAtOnce) {
  fakes::FakeRendezvous fake;
  fakes::FakeRoom existing;
  existing.tokens.insert(kToken);
  existing.empty_created = true;
  existing.expires = std::chrono::steady_clock::now() + 1h;
  fake.put_room("KEEP02", existing);
  {
    auto clock = std::make_shared<FakeClock>(2);
    Captured out;
    drive(service::run_persistent_receiver_room(fixed_client(fake.url(), fast_options(clock)),
                                                room_inputs("KEEP02", kToken), out.output()),
          *clock);
    OutputLines lines = out.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "raw: REMOTE_ROOM_TOKEN\t" + kToken);
    EXPECT_EQ(lines[2], "log: persistent receive room KEEP02 is online");
    EXPECT_EQ(requests(fake), (OutputLines{"PUT /room/KEEP02", "DELETE /room/KEEP02", "POST /room",
                                           "PUT /room/KEEP02"}));
  }
  fake.clear_requests();
  {
    auto clock = std::make_shared<FakeClock>(1);
    Captured out;
    drive(service::run_persistent_receiver_room(fixed_client(fake.url(), fast_options(clock)),
                                                room_inputs("KEEP03", kToken), out.output()),
          *clock);
    OutputLines lines = out.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "log: persistent receive room token expired; recreating room KEEP03");
    EXPECT_EQ(lines[2], "log: persistent receive room KEEP03 is online");
    EXPECT_EQ(clock->sleeps(), (std::vector<std::chrono::milliseconds>{570s}));
    EXPECT_EQ(requests(fake), (OutputLines{"PUT /room/KEEP03", "POST /room", "PUT /room/KEEP03"}));
    EXPECT_EQ(fake.requests()[2].body, R"({"ticket":"kn1.ticket-1"})") << "the same ticket";
  }
}

TEST(RoomKeepAlive, FailuresAreRetriedEveryFifteenSeconds) {
  fakes::FakeRendezvous fake;
  {
    // A failed publication deletes the new room before the warning.
    fake.script(reply("PUT", "/room/", 500, R"({"error":"disk full"})"));
    auto clock = std::make_shared<FakeClock>(2);
    Captured out;
    drive(service::run_persistent_receiver_room(fixed_client(fake.url(), fast_options(clock)),
                                                room_inputs("KEEP04"), out.output()),
          *clock);
    OutputLines lines = out.lines();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(
        lines[0],
        "log: WARNING: could not publish persistent receive room KEEP04: update room failed: 500 "
        "Internal Server Error disk full");
    EXPECT_EQ(clock->sleeps(), (std::vector<std::chrono::milliseconds>{15s, 570s}));
    EXPECT_EQ(requests(fake), (OutputLines{"POST /room", "PUT /room/KEEP04", "DELETE /room/KEEP04",
                                           "POST /room", "PUT /room/KEEP04"}));
  }
  {
    auto clock = std::make_shared<FakeClock>(3);
    Captured out;
    drive(service::run_persistent_receiver_room(
              fixed_client(fakes::closed_port_url(), fast_options(clock)), room_inputs("KEEP05"),
              out.output()),
          *clock);
    OutputLines lines = out.lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& l : lines) {
      EXPECT_EQ(l.rfind("log: WARNING: could not create persistent receive room KEEP05: rendezvous "
                        "unreachable (POST /room): POST /room empty room failed after 3 attempts: ",
                        0),
                0u)
          << l;
    }
    EXPECT_EQ(clock->sleeps(), (std::vector<std::chrono::milliseconds>{15s, 15s, 15s}));
  }
  {
    Captured out;
    FakeClock clock;
    EXPECT_TRUE(
        drive(service::run_persistent_receiver_room(service::ServiceClient::build(std::string("x")),
                                                    room_inputs("KEEP06"), out.output()),
              clock));
    EXPECT_EQ(
        out.lines(),
        (OutputLines{"log: WARNING: persistent receive room is unavailable: rendezvous URL must "
                     "start with http:// or https://: x"}));
  }
}

service::IdentityKeepAliveInputs identity_inputs(std::string code, std::optional<std::string> token,
                                                 bool channel = true) {
  service::IdentityKeepAliveInputs in;
  auto counter = std::make_shared<int>(0);
  in.ticket = [counter] { return "kn1.id-" + std::to_string(++*counter); };
  in.identity_code = std::move(code);
  in.known_edit_token = std::move(token);
  in.device_name = "Desk";
  in.endpoint_id = std::string(64, 'e');
  in.token_channel = channel;
  in.machine_id_hash = std::string(64, 'a');
  in.secret_key_hex = std::string(64, '1');
  in.receive_folder = "/nonexistent";
  return in;
}

struct IdentityRun {
  OutputLines lines;
  std::vector<std::chrono::milliseconds> sleeps;
  bool ended = false;
};

IdentityRun run_identity(fakes::FakeRendezvous& fake, service::IdentityKeepAliveInputs in,
                         size_t park_at) {
  auto clock = std::make_shared<FakeClock>(park_at);
  Captured out;
  IdentityRun r;
  r.ended = drive(service::run_persistent_receiver_identity(
                      fixed_client(fake.url(), fast_options(clock)), std::move(in), out.output()),
                  *clock);
  r.lines = out.lines();
  r.sleeps = clock->sleeps();
  return r;
}

TEST(IdentityKeepAlive, RegistersThenKeepsTheCodeOnline) {
  fakes::FakeRendezvous fake;
  auto r = run_identity(fake, identity_inputs("IDKEEP0001", std::string("")), 3);
  std::string token = token_of(r.lines, 0);
  EXPECT_TRUE(room::valid_edit_token(token));
  EXPECT_EQ(
      r.lines,
      (OutputLines{
          "log: identity code IDKEEP0001 is online", "status: REMOTE_IDENTITY_TOKEN\t" + token,
          "status: REMOTE_IDENTITY_ONLINE", "log: identity heartbeat refreshed for IDKEEP0001",
          "status: REMOTE_IDENTITY_ONLINE", "log: identity heartbeat refreshed for IDKEEP0001",
          "status: REMOTE_IDENTITY_ONLINE"}));
  EXPECT_EQ(r.sleeps, (std::vector<std::chrono::milliseconds>{60s, 60s, 60s}));
  auto log = fake.requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].method + " " + log[0].path, "POST /identity");
  EXPECT_EQ(log[1].method + " " + log[1].path, "PUT /identity/IDKEEP0001");
  EXPECT_EQ(log[1].header("X-Edit-Token"), token);
  EXPECT_NE(log[1].body.find(R"("ticket":"kn1.id-2")"), std::string::npos)
      << "a fresh ticket per request";
  EXPECT_EQ(fake.identity("IDKEEP0001")->ticket, "kn1.id-3");
}

TEST(IdentityKeepAlive, TheTokenLineNeedsTheChannel) {
  fakes::FakeRendezvous fake;
  ::unsetenv("KAVRI_IDENTITY_TOKEN_IPC");
  auto r = run_identity(fake, identity_inputs("IDKEEP0002", std::nullopt, false), 1);
  EXPECT_EQ(r.lines, (OutputLines{"log: identity code IDKEEP0002 is online",
                                  "status: REMOTE_IDENTITY_ONLINE"}));
  ::setenv("KAVRI_IDENTITY_TOKEN_IPC", "", 1);
  auto with_env = run_identity(fake, identity_inputs("IDKEEP0003", std::nullopt, false), 1);
  ::unsetenv("KAVRI_IDENTITY_TOKEN_IPC");
  EXPECT_EQ(with_env.lines.size(), 3u);
  EXPECT_EQ(with_env.lines[1].rfind("status: REMOTE_IDENTITY_TOKEN\t", 0), 0u);
}

TEST(IdentityKeepAlive, StartPhaseOutcomes) {
  fakes::FakeRendezvous fake;
  fakes::FakeIdentity taken;
  taken.name = "Other";
  taken.endpoint_id = "x";
  taken.token = kToken;
  taken.machine_id_hash = std::string(64, 'b');
  fake.put_identity("IDTAKEN001", taken);
  {
    // A known token that the service no longer knows: removed, registered again, the code is taken.
    fake.script(reply("PUT", "/identity/", 404, R"({"error":"gone"})"));
    auto r = run_identity(fake, identity_inputs("IDTAKEN001", kToken), 5);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(
        r.lines,
        (OutputLines{"log: identity code IDTAKEN001 was removed; registering it again",
                     "log: WARNING: identity startup request failed for IDTAKEN001: identity code "
                     "IDTAKEN001 already exists",
                     "status: REMOTE_IDENTITY_FAILED\tidentity code IDTAKEN001 already exists"}));
  }
  {
    auto r = run_identity(fake, identity_inputs("IDTAKEN001", kToken), 5);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.lines, (OutputLines{"status: REMOTE_IDENTITY_MACHINE_MISMATCH"}));
  }
  {
    // A registration refused as a mismatch is only a failed start, retried after 15 s.
    fake.script(reply("POST", "/identity", 403, R"({"error":"machine_mismatch"})"));
    auto r = run_identity(fake, identity_inputs("IDNEW00001", std::nullopt), 2);
    EXPECT_FALSE(r.ended);
    ASSERT_GE(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0],
              "log: WARNING: identity startup request failed for IDNEW00001: register identity "
              "failed: 403 Forbidden machine_mismatch");
    EXPECT_EQ(r.lines[1], "status: REMOTE_IDENTITY_OFFLINE");
    EXPECT_EQ(r.lines[2], "log: identity code IDNEW00001 is online");
    EXPECT_EQ(r.sleeps, (std::vector<std::chrono::milliseconds>{15s, 60s}));
  }
  {
    // The pending count of the start heartbeat is not acted on.
    fakes::FakeIdentity mine;
    mine.name = "Desk";
    mine.token = kToken;
    fake.put_identity("IDMINE0001", mine);
    fake.set_pending_staging(3);
    auto r = run_identity(fake, identity_inputs("IDMINE0001", kToken), 1);
    fake.set_pending_staging(0);
    EXPECT_EQ(r.lines, (OutputLines{"log: identity code IDMINE0001 is online",
                                    "status: REMOTE_IDENTITY_TOKEN\t" + kToken,
                                    "status: REMOTE_IDENTITY_ONLINE"}));
  }
  {
    service::IdentityKeepAliveInputs in = identity_inputs("IDNEW00002", std::nullopt);
    Captured out;
    FakeClock clock;
    EXPECT_TRUE(
        drive(service::run_persistent_receiver_identity(
                  service::ServiceClient::build(std::string("x\ny")), std::move(in), out.output()),
              clock));
    EXPECT_EQ(out.lines(),
              (OutputLines{"log: WARNING: identity service is unavailable: rendezvous URL "
                           "must start with http:// or "
                           "https://: x\ny",
                           "status: REMOTE_IDENTITY_FAILED\trendezvous URL must start with "
                           "http:// or https://: x\\u{000A}y"}));
  }
}

TEST(IdentityKeepAlive, HeartbeatFailures) {
  fakes::FakeRendezvous fake;
  fake.script(reply("PUT", "/identity/", 503, "down"));
  // The service forgets the code: the next heartbeat registers it again.
  auto r = run_identity(fake, identity_inputs("IDBEAT0001", std::nullopt), 3);
  std::string first = token_of(r.lines, 0);
  ASSERT_EQ(r.lines.size(), 7u);
  EXPECT_EQ(
      r.lines[3],
      "log: WARNING: identity heartbeat failed for IDBEAT0001: identity heartbeat failed: 503 "
      "Service Unavailable down");
  EXPECT_EQ(r.lines[4], "status: REMOTE_IDENTITY_OFFLINE");
  EXPECT_EQ(r.lines[5], "log: identity heartbeat refreshed for IDBEAT0001");
  EXPECT_EQ(r.sleeps, (std::vector<std::chrono::milliseconds>{60s, 60s, 60s}));

  // A known token: the start heartbeat succeeds, the next one finds the code removed.
  fake.remove_identity("IDBEAT0001");
  service::IdentityKeepAliveInputs in = identity_inputs("IDBEAT0001", first);
  fake.script({Scripted::Action::Reply, "PUT", "/identity/", 200, {}, "{}", 1});
  fake.script(reply("PUT", "/identity/", 404, R"({"error":"gone"})"));
  auto again = run_identity(fake, in, 2);
  std::string second = token_of(again.lines, 1);
  EXPECT_NE(second, first);
  EXPECT_EQ(
      again.lines,
      (OutputLines{"log: identity code IDBEAT0001 is online",
                   "status: REMOTE_IDENTITY_TOKEN\t" + first, "status: REMOTE_IDENTITY_ONLINE",
                   "log: WARNING: identity heartbeat failed for IDBEAT0001: identity heartbeat "
                   "failed: 404 Not Found gone",
                   "log: identity code IDBEAT0001 was removed; registering it again",
                   "log: identity code IDBEAT0001 was registered again",
                   "status: REMOTE_IDENTITY_TOKEN\t" + second, "status: REMOTE_IDENTITY_ONLINE"}));
}

TEST(IdentityKeepAlive, StagedPickupPass) {
  fakes::FakeRendezvous fake;
  ::setenv("KAVRI_RENDEZVOUS_URL", fake.url().c_str(), 1);
  fake.set_pending_staging(2);
  std::vector<std::string> asked;
  std::vector<util::Result<uint64_t>> outcomes = {uint64_t(1), uint64_t(0),
                                                  util::fail("fetch pending staged files")};
  service::IdentityKeepAliveInputs in = identity_inputs("IDSTAGE002", std::nullopt);
  in.staged_pickup =
      [&](service::StagedPickupRequest request) -> asio::awaitable<util::Result<uint64_t>> {
    asked.push_back(request.identity_code + " " + request.edit_token + " " +
                    request.secret_key_hex + " " + request.receive_folder.string());
    auto outcome = outcomes[std::min(asked.size(), outcomes.size()) - 1];
    co_return outcome;
  };
  auto r = run_identity(fake, std::move(in), 4);
  fake.set_pending_staging(0);
  ::unsetenv("KAVRI_RENDEZVOUS_URL");
  std::string token = token_of(r.lines, 0);
  ASSERT_GE(r.lines.size(), 14u);
  EXPECT_EQ(r.lines[5], "log: STAGING_PENDING\t2");
  EXPECT_EQ(r.lines[6], "log: received 1 staged file(s)");
  // A pass that received nothing prints nothing after its STAGING_PENDING line.
  EXPECT_EQ(r.lines[9], "log: STAGING_PENDING\t2");
  EXPECT_EQ(r.lines[10], "log: identity heartbeat refreshed for IDSTAGE002");
  EXPECT_EQ(r.lines[13], "log: WARNING: staged-file retrieval failed: fetch pending staged files");
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(asked[0], "IDSTAGE002 " + token + " " + std::string(64, '1') + " /nonexistent");
}

}  // namespace
