// The hidden "--internal-identity-offline" mode of the real executable against the fake service.
#include <gtest/gtest.h>

#include <chrono>

#include "fakes/fake_rendezvous.h"
#include "support/process.h"

namespace {

using namespace std::chrono_literals;

const std::string kToken = "0123456789abcdef0123456789ABCDEF0123456789abcdef";

struct Outcome {
  int status = -1;
  std::chrono::milliseconds took{};
  std::string out;
};

Outcome run_offline(const std::string& input,
                    std::map<std::string, std::optional<std::string>> env = {}) {
  test_support::ProcessSpec spec;
  spec.program = KAVRI_BINARY;
  spec.args = {"--internal-identity-offline"};
  spec.env = std::move(env);
  spec.env["KAVRI_SERVICE_ROUTE_FILE"] = std::nullopt;
  spec.stdin_text = input;
  spec.timeout = 10s;
  auto started = std::chrono::steady_clock::now();
  auto result = test_support::run_process(spec);
  Outcome o;
  o.status = result.exit_status;
  o.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 started);
  o.out = result.out;
  return o;
}

TEST(IdentityOffline, SendsTheOfflineStatus) {
  fakes::FakeRendezvous fake;
  fakes::FakeIdentity id;
  id.name = "Desk";
  id.token = kToken;
  id.online = true;
  fake.set_machine_check(false);
  fake.put_identity("ABCDE12345", id);
  // What starting the process costs here (much more under sanitizers) is not part of the limit.
  auto baseline = run_offline("[]").took;
  auto o = run_offline(R"( ["abcde-12345", ")" + kToken + R"(", ")" + fake.url() + R"("] )");
  EXPECT_EQ(o.status, 0);
  EXPECT_LT(o.took, baseline + 1500ms);
  EXPECT_EQ(o.out, "");
  auto log = fake.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "PUT");
  EXPECT_EQ(log[0].path, "/identity/ABCDE12345");
  EXPECT_EQ(log[0].header("X-Edit-Token"), kToken);
  EXPECT_EQ(log[0].header("User-Agent"), "RarorUvud/1.0.7");
  EXPECT_NE(log[0].body.find(R"("status":"offline")"), std::string::npos) << log[0].body;
  EXPECT_FALSE(fake.identity("ABCDE12345")->online);
}

TEST(IdentityOffline, TheUrlMayComeFromTheEnvironment) {
  fakes::FakeRendezvous fake;
  auto o = run_offline(R"(["ABCDE12345", ")" + kToken + R"(", null])",
                       {{"KAVRI_RENDEZVOUS_URL", fake.url()}});
  EXPECT_EQ(o.status, 0);
  ASSERT_EQ(fake.request_count(), 1u);
  EXPECT_EQ(fake.requests()[0].path, "/identity/ABCDE12345");
}

TEST(IdentityOffline, GivesUpAfterAboutOneSecond) {
  fakes::SilentServer silent;
  std::string down = fakes::closed_port_url();
  // What starting the process costs here (much more under sanitizers) is not part of the limit.
  auto baseline = run_offline("[]").took;
  for (const std::string& url : {silent.url(), down}) {
    SCOPED_TRACE(url);
    auto o = run_offline(R"(["ABCDE12345", ")" + kToken + R"(", ")" + url + R"("])");
    EXPECT_EQ(o.status, 0);
    // About one second; the bound leaves room for a loaded machine but not for a retry, whose
    // waits alone (2 s, then 4 s) would pass it.
    EXPECT_LT(o.took, baseline + 4000ms);
    EXPECT_EQ(o.out, "");
  }
  EXPECT_LE(silent.accepted(), 1u) << "no second attempt fits into the limit";
}

TEST(IdentityOffline, BadInputDoesNothing) {
  fakes::FakeRendezvous fake;
  const std::vector<std::string> inputs = {"", "[]", R"(["ABCDE12345", "x"])",
                                           R"(["ABCDE12345", ")" + kToken + R"(", 5])"};
  for (const std::string& input : inputs) {
    auto o = run_offline(input, {{"KAVRI_RENDEZVOUS_URL", fake.url()}});
    EXPECT_EQ(o.status, 0);
  }
  auto bad_token =
      run_offline(R"(["ABCDE12345", "short", null])", {{"KAVRI_RENDEZVOUS_URL", fake.url()}});
  EXPECT_EQ(bad_token.status, 0);
  EXPECT_EQ(fake.request_count(), 0u);
}

}  // namespace
