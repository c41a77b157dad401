/*
 * Registers stop signals with an asio set, words them for messages, and ends the process through
 * the signal itself.
 */
#include "engine/stop_signals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "core/output.h"

namespace engine {

bool add_stop_signals(asio::signal_set& signals) {
  bool added = false;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    // The null action only queries, so the disposition stays unchanged.
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    std::error_code ec;
    signals.add(signal, ec);
    added = added || !ec;
  }
  return added;
}

std::string_view stop_signal_name(int signal) {
  switch (signal) {
    case SIGINT:
      return "Ctrl-C";
    case SIGHUP:
      return "a hang-up";
    default:
      return "a termination request";
  }
}

void end_by_signal(int signal) {
  // Lines a running transfer still gathers go out before the signal ends the process.
  GatheredOutput::flush();
  std::fflush(stdout);
  // Without this reset, a handler still installed would swallow the raise.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  // Reached only if the raise returns, as with a blocked signal; SIGINT (2) gives 130.
  std::_Exit(128 + signal);
}

}  // namespace engine
