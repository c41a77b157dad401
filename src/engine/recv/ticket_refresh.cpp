/*
 * Waits out two late events of a running receiver: a gateway port mapping and a stop signal. The
 * first coroutine polls the endpoint, then prints a fresh ticket and stores it under the room's
 * existing code. The second tells live senders of the cancellation, then either closes the room
 * and exits or lets the signal take effect. Each works on its own copy of the room handle, and
 * without one the room steps are skipped.
 */
#include "engine/recv/ticket_refresh.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "core/engine_events.h"
#include "core/output.h"
#include "core/path_watch.h"
#include "core/ticket.h"
#include "engine/endpoint_port_mapping.h"
#include "engine/receive/live_receives.h"
#include "engine/stop_signals.h"
#include "util/runtime.h"

namespace engine {

using namespace std::chrono_literals;
using namespace asio::experimental::awaitable_operators;

asio::awaitable<void> refresh_ticket_on_port_mapping(std::shared_ptr<p2p::Endpoint> endpoint,
                                                     std::optional<room::RoomHandle> room,
                                                     uint16_t bind_port) {
  auto deadline = std::chrono::steady_clock::now() + 120s;
  // The mapping is looked for before the clock, so one that shows up during the last sleep is
  // still used.
  while (!carries_port_mapping(*endpoint, endpoint->addr())) {
    if (std::chrono::steady_clock::now() >= deadline) co_return;
    co_await rt::sleep_for(1s);
  }
  p2p::EndpointAddr addr = endpoint->addr();
  for (const auto& candidate : add_manual_forward_candidates(addr, bind_port)) {
    log_line(
        fmt::format("updated ticket includes same-port manual-forward candidate {} (requires "
                    "router UDP forwarding)",
                    p2p::to_string(candidate)));
  }
  std::string ticket = encode_ticket(addr);
  log_line("updated ticket (port mapping arrived, use this for the ZORI transfer):");
  log_line(ticket);
  events::print(events::LanTicket{ticket});
  if (!room) co_return;
  auto updated = co_await room->client.update(room->code, room->edit_token, ticket);
  if (updated) {
    log_line("room ticket updated under the same code " + room->code);
  } else {
    log_line("WARNING: room ticket update failed: " + updated.error().chain() +
             " (senders with the old code get the old ticket)");
  }
}

asio::awaitable<void> close_room_and_release_mappings(room::RoomHandle room) {
  // The handle is a parameter, not a capture, so it lives in the coroutine's own frame.
  auto close_room = [](room::RoomHandle r) -> asio::awaitable<void> {
    co_await r.client.close(r.code, r.edit_token);
  };
  // `&&` waits for both jobs; `||` cancels them if the timer finishes first.
  co_await ((close_room(std::move(room)) && release_port_mappings()) ||
            rt::sleep_for(kInterruptExitLimit));
}

asio::awaitable<void> end_receiver_on_interrupt(std::optional<room::RoomHandle> room) {
  asio::signal_set signals(co_await asio::this_coro::executor);
  if (!add_stop_signals(signals)) co_return;
  auto [wait_ec, signal] = co_await signals.async_wait(rt::use_tuple);
  if (wait_ec) co_return;
  // This comes before either ending below, since both are meant to end the process.
  const size_t cancelled = co_await cancel_live_receives(1s);
  if (cancelled > 0) {
    log_line(fmt::format("receiver stopped by {}; telling {} sender(s) the transfer is cancelled",
                         stop_signal_name(signal), cancelled));
  }
  if (room && signal == SIGINT) {
    log_line("Ctrl-C: closing room " + room->code + " early...");
    co_await close_room_and_release_mappings(*room);
    log_line("room closed; exiting");
    // _Exit runs no destructors and flushes no stdio buffers, so gathered output goes first and
    // stdout after it.
    GatheredOutput::flush();
    std::fflush(stdout);
    std::_Exit(0);
  }
  end_by_signal(signal);
}

}  // namespace engine
