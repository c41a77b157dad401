// The receive service that ends without being asked to comes back on its own, after a wait that
// grows with each end in a row and is bounded; one the desktop stopped does not. Real children:
// the service is /bin/false, which ends with 1 whatever its arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fixture.h"
#include "ui/dispatch/poll_events.h"
#include "ui/transfers/process_control.h"
#include "ui/transfers/receive_recovery.h"

namespace periodic_test {
namespace {

// Drives the service through its whole cycle on the hand-moved clock: an end is reaped, a wait is
// set, and the restart starts the next child, which ends by itself again.
class ReceiveRecovery : public DispatcherTest {
 protected:
  void SetUp() override {
    DispatcherTest::SetUp();
    state.engine_executable = "/bin/false";
    state.settings["recvOut"] = data_dir_.string();
  }

  // The service child's end is seen and reaped, as the tick does once its output has ended.
  void reap_service() {
    ASSERT_TRUE(ends_soon(state.processes.at("lan-recv").child));
    state.closed_outputs.insert("lan-recv");
    ui::run_periodic_work(*window, state);
    ASSERT_FALSE(state.processes.contains("lan-recv"));
  }

  // The service is started at exactly `wait` from now, not a millisecond before.
  void starts_after(std::chrono::milliseconds wait) {
    advance(wait - 1ms);
    // The restart is asked for directly, so its due time is checked apart from the other periodic
    // work.
    ui::restart_receive_service_when_due(state, nullptr);
    EXPECT_FALSE(state.processes.contains("lan-recv")) << wait.count();
    advance(1ms);
    ui::restart_receive_service_when_due(state, nullptr);
    EXPECT_TRUE(state.processes.contains("lan-recv")) << wait.count();
  }

  // Empty while no unexpected end is waiting for a restart.
  std::string note() { return ui::receive_service_down_note(state, "en"); }
};

TEST_F(ReceiveRecovery, AKilledServiceComesBackAfterAWaitThatDoublesUpToHalfAMinute) {
  state.processes["lan-recv"] = start_shell("exec sleep 60");
  ASSERT_TRUE(state.processes.at("lan-recv").child.kill());
  ASSERT_NO_FATAL_FAILURE(reap_service());
  EXPECT_EQ(note(),
            "LAN receiving on this device stopped unexpectedly (ended by signal SIGKILL). "
            "Restarting in 1 s.");
  EXPECT_EQ(ui::receive_service_down_note(state, "zh-CN"),
            "本机局域网接收意外停止（被信号 SIGKILL 终止），1 秒后重新启动。");

  // The wait is 1 s doubled per end in a row: the fifth end waits 16 s, and the sixth would wait
  // 32 s but is held at 30 s.
  const std::vector<std::chrono::milliseconds> waits = {1s, 2s, 4s, 8s, 16s, 30s, 30s};
  for (size_t i = 0; i < waits.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NO_FATAL_FAILURE(starts_after(waits[i]));
    EXPECT_EQ(note(), "");
    ASSERT_NO_FATAL_FAILURE(reap_service());
    // The kill before the loop was the first failure, so the reap in round 0 makes two and the one
    // in round 6 makes eight. The clock stands still between start and reap, so no run is long
    // enough to end the row.
    EXPECT_EQ(state.receive_recovery.failures, i + 2);
  }
  EXPECT_EQ(note(),
            "LAN receiving on this device stopped unexpectedly 8 times in a row, last: exit code "
            "1. Trying again in 30 s.");
  // Of the 30 s, 999 ms are left, and the note rounds up to 1 s instead of showing 0.
  advance(29001ms);
  EXPECT_EQ(note(),
            "LAN receiving on this device stopped unexpectedly 8 times in a row, last: exit code "
            "1. Trying again in 1 s.");
}

TEST_F(ReceiveRecovery, TheEnginesLastErrorIsTheReasonShown) {
  state.processes["lan-recv"] = ended_child(1);
  // With a last error in the service's own session, the note gives that text and not the exit code
  // 1.
  state.sessions["lan-recv"].last_error = "bind UDP socket: Address already in use";
  ASSERT_NO_FATAL_FAILURE(reap_service());
  EXPECT_EQ(note(),
            "LAN receiving on this device stopped unexpectedly (bind UDP socket: Address already "
            "in use). Restarting in 1 s.");
}

TEST_F(ReceiveRecovery, AServiceThatRanAMinuteStartsTheWaitAgainAtOneSecond) {
  for (int i = 0; i < 3; ++i) {
    state.processes["lan-recv"] = ended_child(1);
    ASSERT_NO_FATAL_FAILURE(reap_service());
    // Gives 1, 2 and 4 s for the three ends in a row. The child started here is replaced at the
    // top of the next round.
    ASSERT_NO_FATAL_FAILURE(starts_after(std::chrono::milliseconds(1000 << i)));
  }
  // The service started last has now run for a minute on the test's clock, although its real
  // process ended at once. Its end counts as the first again, so the wait is 1 s and not 8 s.
  advance(1min);
  ASSERT_NO_FATAL_FAILURE(reap_service());
  EXPECT_EQ(state.receive_recovery.failures, 1u);
  ASSERT_NO_FATAL_FAILURE(starts_after(1s));
}

TEST_F(ReceiveRecovery, AServiceTheDesktopStoppedStaysStoppedUnlessARestartWasPlanned) {
  struct Case {
    std::string name;
    bool restart_after_stop;
    bool shutting_down;
  };
  for (const Case& c : std::vector<Case>{{"the user's stop", false, false},
                                         {"a planned restart", true, false},
                                         {"the shutdown", false, true}}) {
    SCOPED_TRACE(c.name);
    state.processes["lan-recv"] = start_shell("exec sleep 60");
    state.receive_restart_after_stop = c.restart_after_stop;
    state.shutting_down = c.shutting_down;
    // On shutdown the child is killed directly, so nothing but the shutdown flag can keep its end
    // from counting as unexpected.
    if (!c.shutting_down)
      ui::stop_process(state, "lan-recv");
    else
      ASSERT_TRUE(state.processes.at("lan-recv").child.kill());
    ASSERT_NO_FATAL_FAILURE(reap_service());
    EXPECT_EQ(state.receive_recovery.due, std::nullopt);
    EXPECT_EQ(note(), "");
    advance(1min);
    // With both flags cleared and a minute gone by, only a stored due time could start the
    // service. That it stays away shows none was kept, not even for the planned restart.
    state.shutting_down = false;
    state.receive_restart_after_stop = false;
    ui::restart_receive_service_when_due(state, nullptr);
    EXPECT_FALSE(state.processes.contains("lan-recv"));
  }
}

}  // namespace
}  // namespace periodic_test
