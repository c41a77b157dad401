// The signals that stop an engine command (Ctrl-C, a termination request, a hang-up of its
// terminal or ssh session), so that each side tells its peer before it goes.
#pragma once

#include <asio/signal_set.hpp>

#include <string_view>

namespace engine {

// Adds the stop signals to `signals`, except those this process was started with ignored (as
// `nohup` or a background job of a script starts it): they keep being ignored. False when none
// could be added.
bool add_stop_signals(asio::signal_set& signals);
// How a line names the signal: "Ctrl-C", "a termination request", "a hang-up".
std::string_view stop_signal_name(int signal);
// Ends the process by `signal`'s default action, as if nothing had caught it.
[[noreturn]] void end_by_signal(int signal);

}  // namespace engine
