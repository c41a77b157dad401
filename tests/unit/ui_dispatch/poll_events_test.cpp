// One tick of the dispatcher: the route check, then every queued event in push order.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/engine_events.h"
#include "dispatch_fixture.h"

namespace dispatch_test {
namespace {

// Takes the address from the route manager, so the expected log lines follow whatever addresses it
// is set up with. The check is an EXPECT because a gtest ASSERT cannot be used in a function that
// returns a value.
std::string base(bool backup) {
  auto manager = service::default_route_manager();
  EXPECT_TRUE(manager);
  return backup ? (*manager)->backup_base() : (*manager)->primary_base();
}

TEST_F(Dispatch, RouteChangeIsLoggedOncePerChange) {
  ui::poll_events(*window, state);
  EXPECT_FALSE(state.server_backup_active);
  EXPECT_TRUE(new_lifecycle_lines().empty());

  // Placed ten minutes ahead so that the route change can be seen pulling it back to the present.
  state.staging_capabilities_due = now + 600s;
  service::write_shared_state(process().route_file, true, false);
  ui::poll_events(*window, state);
  // A second tick on the same route must add no line; the comparisons below cover the whole log.
  ui::poll_events(*window, state);
  EXPECT_TRUE(state.server_backup_active);
  EXPECT_EQ(state.staging_capabilities_due, now);
  EXPECT_EQ(
      new_lifecycle_lines(),
      std::vector<std::string>{"identity service route changed; active_endpoint=" + base(true)});
  EXPECT_EQ(log(), std::vector<std::string>{"身份服务已切换到备用地址。"});

  // The due time already equals the old time. Moving the clock makes the check after the switch
  // back prove that it was set again.
  now += 1s;
  service::write_shared_state(process().route_file, false, false);
  ui::poll_events(*window, state);
  EXPECT_FALSE(state.server_backup_active);
  EXPECT_EQ(state.staging_capabilities_due, now);
  EXPECT_EQ(new_lifecycle_lines().back(),
            "identity service route changed; active_endpoint=" + base(false));
  EXPECT_EQ(log(),
            (std::vector<std::string>{"身份服务已切换到备用地址。", "身份服务已切回主地址。"}));
}

TEST_F(Dispatch, RouteFlipAndBackBetweenTwoTicksIsNoChange) {
  service::write_shared_state(process().route_file, true, false);
  // Reading the route between the two writes shows that the flip really took effect in this
  // process. The tick compares only the route it finds with the one it last saw, so a flip already
  // undone leaves no trace.
  EXPECT_TRUE(service::default_service_using_backup());
  service::write_shared_state(process().route_file, false, false);
  ui::poll_events(*window, state);
  EXPECT_FALSE(state.server_backup_active);
  EXPECT_TRUE(new_lifecycle_lines().empty());
  EXPECT_TRUE(log().empty());
}

TEST_F(Dispatch, UnavailableServersAreReadOnEveryTick) {
  // The second argument selects the backup server, the third marks the servers unavailable. The
  // flag must clear as readily as it is set, so both directions are tried.
  service::write_shared_state(process().route_file, false, true);
  ui::poll_events(*window, state);
  EXPECT_TRUE(state.server_unavailable);
  service::write_shared_state(process().route_file, false, false);
  ui::poll_events(*window, state);
  EXPECT_FALSE(state.server_unavailable);
}

// A child's route fact changes the shared route; the tick after it shows the change.
TEST_F(Dispatch, RouteFactOfAChildIsSeenByTheNextRouteCheck) {
  push_event(state.events,
             ui::UiEvent::EngineEvent{"recv:1",
                                      {},
                                      engine::events::ServiceRouteChanged{
                                          engine::events::ServiceRouteChanged::To::Backup}});
  // The route is checked before the events are handled, so this tick has already seen the primary
  // server when the event switches the shared route.
  ui::poll_events(*window, state);
  EXPECT_FALSE(state.server_backup_active);
  ui::poll_events(*window, state);
  EXPECT_TRUE(state.server_backup_active);
}

TEST_F(Dispatch, EventsOfSeveralThreadsAreHandledInPushOrder) {
  constexpr int kThreads = 4, kLines = 200;
  std::mutex order_mutex;
  std::vector<std::string> pushed;
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) {
        std::string text = "PROGRESS\t" + std::to_string(t) + "\t" + std::to_string(i);
        // The order of the queue is the order of taking its lock; it is noted under one more.
        std::lock_guard lock(order_mutex);
        ui::push_event(state.events, ui::UiEvent::ProcessLine{"send:" + std::to_string(t), text});
        pushed.push_back("[send:" + std::to_string(t) + "] " + text);
      }
    });
  }
  // With all producers finished, the queue holds all 4 x 200 = 800 events and the noted order can
  // be read without its lock.
  for (auto& producer : producers) producer.join();
  ui::poll_events(*window, state);
  // Each line is logged behind its key, for example "[send:2] " followed by the text. The
  // comparison also needs the log to keep all 800 lines.
  EXPECT_EQ(log(), pushed);
  EXPECT_TRUE(ui::drain_events(*state.events).empty());
}

TEST_F(Dispatch, EventsPushedAfterTheDrainWaitForTheNextTick) {
  ui::push_event(state.events, ui::UiEvent::ProcessLine{"send:1", "first"});
  ui::poll_events(*window, state);
  ui::push_event(state.events, ui::UiEvent::ProcessLine{"send:1", "second"});
  // Pushing alone does not handle an event, so the second line is absent until the next tick.
  EXPECT_EQ(log(), std::vector<std::string>{"[send:1] first"});
  ui::poll_events(*window, state);
  EXPECT_EQ(log(), (std::vector<std::string>{"[send:1] first", "[send:1] second"}));
}

TEST_F(Dispatch, PeriodicWorkRunsAfterTheEventsAlsoWithAnEmptyQueue) {
  state.toast = "old";
  // The end time equals the present, which fixes the boundary: a toast is cleared once its time is
  // reached, not only after it has passed.
  state.toast_until = now;
  ui::poll_events(*window, state);
  EXPECT_EQ(state.toast, "");

  // A toast shown by this tick's events stays for its own time.
  ui::push_event(state.events, ui::UiEvent::ProcessLine{"lan-recv", "STAGING_ERROR\tbusy"});
  // The clock has not moved since the old toast ran out. If the new one kept that end time, the
  // periodic work that follows the events would clear it within this same tick.
  ui::poll_events(*window, state);
  EXPECT_EQ(state.toast, "暂存文件暂时无法接收，请稍后重试。");
}

}  // namespace
}  // namespace dispatch_test
