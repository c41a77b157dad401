/*
 * Decides whether an ended receive service comes back, and when. An exit enters through
 * receive_service_exited, which either drops the schedule for a planned stop or sets a due time;
 * restart_receive_service_when_due has to be called repeatedly to act on it. Both share
 * state.receive_recovery, whose due field being set means a start is pending. The note for the
 * page is worked out from the same record and changes nothing.
 */
#include "ui/transfers/receive_recovery.h"

#include <sys/wait.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "ui/localisation/localisation.h"
#include "ui/logs/lifecycle_log.h"
#include "ui/transfers/receive_starters.h"
#include "util/encoding.h"

namespace ui {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kFirstWait{1000};
constexpr milliseconds kLongestWait{30'000};
// A service that served this long before it ended is not failing over and over.
constexpr auto kSteadyRun = std::chrono::minutes(1);
// From this many ends in a row the page gives the count and the last reason.
constexpr uint32_t kRepeatedFailures = 3;

constexpr const char* kService = "lan-recv";

// Uses the current wait first and doubles it for the next time: from kFirstWait the waits run 1,
// 2, 4, 8, 16, then 30 seconds, as 32 is capped.
void schedule_start(AppState& state) {
  ReceiveServiceRecovery& recovery = state.receive_recovery;
  recovery.due = state.now() + recovery.backoff;
  recovery.backoff = std::min(recovery.backoff * 2, kLongestWait);
}

std::string end_reason(const ReceiveServiceRecovery& recovery, std::string_view language) {
  // The engine's own message says more than an exit status, so it wins when there is one.
  if (!recovery.engine_error.empty()) return recovery.engine_error.in(language);
  if (!recovery.wait_status) return "";
  int status = *recovery.wait_status;
  if (WIFSIGNALED(status)) {
    // Gives "KILL" for signal 9, shown as SIGKILL, and null for a signal without a name, which is
    // then shown by its number.
    const char* name = sigabbrev_np(WTERMSIG(status));
    std::string signal = name ? "SIG" + std::string(name) : std::to_string(WTERMSIG(status));
    return translated(language, "被信号 {0} 终止", {signal});
  }
  return translated(language, "退出码 {0}", {std::to_string(WEXITSTATUS(status))});
}

}  // namespace

void receive_service_exited(AppState& state, Wording engine_error, std::optional<int> wait_status) {
  ReceiveServiceRecovery& recovery = state.receive_recovery;
  // The exchange stands first so that short-circuiting cannot skip it: one planned stop excuses
  // one end, not the next as well.
  bool planned = std::exchange(recovery.stop_planned, false) || state.receive_restart_after_stop ||
                 state.shutting_down;
  auto started = std::exchange(recovery.started_at, std::nullopt);
  if (planned) {
    recovery.due.reset();
    return;
  }
  // After a run of a minute or more, this end counts as the first in a row and the wait is one
  // second again.
  if (started && state.now() - *started >= kSteadyRun) {
    recovery.failures = 0;
    recovery.backoff = kFirstWait;
  }
  ++recovery.failures;
  recovery.engine_error = std::move(engine_error);
  recovery.wait_status = wait_status;
  // Logged before schedule_start, which doubles the backoff; afterwards the line would give the
  // wrong wait.
  ui_lifecycle_log(fmt::format(
      "receive service ended unexpectedly ({}); starting it again in {} ms; ends in a row={}",
      wait_status ? exit_description(*wait_status) : std::string("status unknown"),
      recovery.backoff.count(), recovery.failures));
  schedule_start(state);
}

void restart_receive_service_when_due(AppState& state, AppWindow* main_window) {
  ReceiveServiceRecovery& recovery = state.receive_recovery;
  if (!recovery.due || state.now() < *recovery.due || state.shutting_down) return;
  // Cleared before the check below, so a service started some other way in the meantime also ends
  // the schedule.
  recovery.due.reset();
  if (state.processes.contains(kService)) return;
  ui_lifecycle_log(
      fmt::format("starting receive service again; ends in a row={}", recovery.failures));
  start_lan_receive_service(state, main_window);
  // Without a receive folder there is nothing to retry until the user sets one.
  if (state.processes.contains(kService) || util::trim(state.setting("recvOut")).empty()) return;
  // A failed launch lengthens the row too, but the stored reason stays that of the last real exit.
  ++recovery.failures;
  ui_lifecycle_log(fmt::format("receive service could not start; next attempt in {} ms",
                               recovery.backoff.count()));
  schedule_start(state);
}

std::string receive_service_down_note(const AppState& state, std::string_view language) {
  const ReceiveServiceRecovery& recovery = state.receive_recovery;
  if (!recovery.due || state.processes.contains(kService)) return "";
  // Rounded up, so 1.2 seconds left reads as 2; the minimum of 1 covers a start that is due but
  // not yet made.
  auto left = std::chrono::ceil<std::chrono::seconds>(*recovery.due - state.now()).count();
  std::string seconds = std::to_string(std::max<int64_t>(left, 1));
  std::string reason = end_reason(recovery, language);
  if (recovery.failures >= kRepeatedFailures)
    return translated(language,
                      "本机局域网接收已连续 {0} 次意外停止，最近一次：{1}。{2} 秒后再次尝试。",
                      {std::to_string(recovery.failures), reason, seconds});
  return translated(language, "本机局域网接收意外停止（{0}），{1} 秒后重新启动。",
                    {reason, seconds});
}

}  // namespace ui
