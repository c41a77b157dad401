// The capability query against the fake rendezvous service on 127.0.0.1: its schedule, the one
// query at a time, and the answer or the failure that comes back through the queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <variant>

#include "fakes/fake_rendezvous.h"
#include "fakes/fake_staging.h"
#include "state_test_support.h"
#include "unit/ui_shell/env_guard.h"

namespace {

using namespace std::chrono_literals;
using state_test::TempDir;

struct StagingFixture : ::testing::Test {
  StagingFixture() : staging(service, storage.path()) {
    state = state_test::start_state(data.path(), events, now);
    state.settings["sendRendezvous"] = service.url();
  }

  size_t capability_requests() const {
    size_t n = 0;
    for (const auto& request : service.requests())
      if (request.path == "/v1/capabilities") ++n;
    return n;
  }

  const ui::UiEvent::StagingCapabilitiesChecked& only_answer() {
    answers = state_test::wait_for_events(events, 1, 20s);
    EXPECT_EQ(answers.size(), 1u);
    if (answers.empty()) std::abort();
    return std::get<ui::UiEvent::StagingCapabilitiesChecked>(answers.front().value);
  }

  TempDir data, storage;
  fakes::FakeRendezvous service;
  fakes::FakeStaging staging;
  ui::EventQueueHandle events = ui::make_event_queue();
  std::shared_ptr<ui::Instant> now = state_test::clock_at_start();
  ui::AppState state;
  std::vector<ui::UiEvent> answers;
};

TEST_F(StagingFixture, FirstQueryIsDueAtStartAndAnswersWithTheCapabilities) {
  state.refresh_staging_capabilities(false);
  EXPECT_TRUE(state.staging_capabilities_running);
  EXPECT_EQ(state.staging_capabilities_due, *now + 600s);

  const auto& answer = only_answer();
  ASSERT_TRUE(answer.capabilities) << answer.error.value_or("");
  EXPECT_FALSE(answer.error);
  EXPECT_TRUE(answer.capabilities->enabled);
  EXPECT_TRUE(answer.capabilities->configured);
  EXPECT_EQ(answer.capabilities->max_file_bytes, 2147483648u);
  EXPECT_EQ(answer.capabilities->ttl_hours, 72u);
  EXPECT_EQ(capability_requests(), 1u);
}

TEST_F(StagingFixture, OneQueryAtATime) {
  // A service that holds the query until the test lets it answer.
  fakes::FakeRendezvous holding;
  std::atomic<bool> release{false};
  holding.add_route("GET", "/v1/capabilities",
                    [&](const fakes::LoggedRequest&, const std::smatch&) {
                      for (int i = 0; i < 2000 && !release.load(); ++i)
                        std::this_thread::sleep_for(10ms);
                      return fakes::FakeReply{200, {}, R"({"staging":{"enabled":true}})"};
                    });
  state.settings["sendRendezvous"] = holding.url();
  state.refresh_staging_capabilities(false);
  ASSERT_TRUE(holding.wait_for_requests(1, 10s));
  state.refresh_staging_capabilities(true);
  *now += 700s;
  state.refresh_staging_capabilities(false);
  std::this_thread::sleep_for(200ms);
  release.store(true);
  EXPECT_TRUE(only_answer().capabilities);
  EXPECT_EQ(holding.request_count(), 1u);
  EXPECT_TRUE(ui::drain_events(*events).empty());
}

TEST_F(StagingFixture, WaitsForItsDueTimeUnlessForced) {
  state.staging_capabilities_due = *now + 1s;
  state.refresh_staging_capabilities(false);
  EXPECT_FALSE(state.staging_capabilities_running);
  EXPECT_EQ(state.staging_capabilities_due, *now + 1s);

  state.refresh_staging_capabilities(true);
  EXPECT_TRUE(state.staging_capabilities_running);
  EXPECT_EQ(state.staging_capabilities_due, *now + 600s);
  EXPECT_TRUE(only_answer().capabilities);
}

TEST_F(StagingFixture, RefusedQueryAnswersWithTheErrorChain) {
  fakes::Scripted refused;
  refused.method = "GET";
  refused.path_prefix = "/v1/capabilities";
  refused.status = 503;
  service.script(refused);
  state.refresh_staging_capabilities(false);
  const auto& answer = only_answer();
  EXPECT_FALSE(answer.capabilities);
  ASSERT_TRUE(answer.error);
  EXPECT_EQ(*answer.error, "capabilities request failed: 503 Service Unavailable");
}

TEST_F(StagingFixture, BlankRendezvousSettingUsesTheServiceRoute) {
  // The fixed server of the environment is this fake, as a receive child would see it.
  EnvGuard env;
  env.set("KAVRI_RENDEZVOUS_URL", service.url());
  state.settings["sendRendezvous"] = "  ";
  state.refresh_staging_capabilities(false);
  EXPECT_TRUE(only_answer().capabilities);
  EXPECT_EQ(capability_requests(), 1u);
}

}  // namespace
