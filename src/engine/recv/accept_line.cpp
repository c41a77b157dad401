#include "engine/recv/accept_line.h"

#include <fmt/format.h>

#include <utility>

#include "core/output.h"
#include "engine/close_reasons.h"
#include "engine/receive/silence_watch.h"
#include "engine/recv/receive_loops.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

constexpr auto kGonePing = 250ms;
// Failed handshakes in a row that the sequential loop waits out before it gives up on a pass.
constexpr uint32_t kMaxHandshakeFailures = 8;

}  // namespace

asio::awaitable<std::optional<p2p::Incoming>> accept_next(p2p::Endpoint& endpoint, bool lan_only) {
  for (;;) {
    auto incoming = co_await endpoint.accept_incoming();
    if (!incoming) co_return std::nullopt;
    if (lan_only && !incoming_is_on_local_lan(*incoming)) {
      log_line("rejected non-local incoming connection in LAN-only mode: " +
               incoming->remote_addr().debug());
      incoming->refuse();
      continue;
    }
    co_return incoming;
  }
}

asio::awaitable<std::optional<util::Result<p2p::Connection>>> accept_handshaken(
    p2p::Endpoint& endpoint, bool lan_only) {
  uint32_t failures = 0;
  for (;;) {
    auto incoming = co_await accept_next(endpoint, lan_only);
    if (!incoming) co_return std::nullopt;
    auto connection = co_await incoming->handshake();
    if (connection) co_return std::move(connection);
    ++failures;
    log_line(
        fmt::format("incoming QUIC handshake failed ({}/{}); keeping listener open for retry: {}",
                    failures, kMaxHandshakeFailures, connection.error().chain()));
    if (failures >= kMaxHandshakeFailures) {
      co_return util::Result<p2p::Connection>(
          util::fail(std::move(connection.error())
                         .context("too many incoming connection handshake failures")));
    }
    co_await rt::sleep_for(250ms);
  }
}

asio::awaitable<std::optional<std::chrono::steady_clock::duration>> stopped_answering(
    const p2p::Connection& earlier, std::chrono::milliseconds limit) {
  earlier.keep_alive_every(kGonePing);
  // A sender killed just before it came back has been silent since; only the rest is waited.
  auto silent = co_await earlier.silence();
  if (silent < limit) {
    co_await rt::sleep_for(limit - silent);
    silent = co_await earlier.silence();
  }
  if (silent >= limit) co_return silent;
  // Pinged once a second from then on: a connection still waiting for its approval is watched
  // for that long a silence, which the usual keep-alive would exceed.
  earlier.keep_alive_every(kSilenceWatchPing);
  co_return std::nullopt;
}

void log_sender_came_back(const p2p::EndpointId& sender,
                          std::chrono::steady_clock::duration silent) {
  log_line(fmt::format(
      "sender {} came back while its earlier connection has not answered for {:.1f}s; closing "
      "that one and taking the new one in its place",
      sender.to_hex(), std::chrono::duration<double>(silent).count()));
}

AcceptLine::AcceptLine(std::shared_ptr<p2p::Endpoint> endpoint, bool lan_only)
    : shared_(std::make_shared<Shared>(rt::Runtime::get().executor())),
      task_(rt::spawn_scoped(take_all(std::move(endpoint), lan_only, shared_))) {}

asio::awaitable<util::Result<p2p::Connection>> AcceptLine::next() {
  if (std::exchange(shared_->pass_ended, false)) shared_->next_pass.push(true);
  for (;;) {
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->replacement) {
        p2p::Connection replacement = std::move(*shared_->replacement);
        shared_->replacement.reset();
        if (!replacement.close_reason()) co_return replacement;
      }
    }
    co_await shared_->line.wait_ready();
    auto taken = shared_->line.try_pop();
    if (!taken) {
      if (shared_->line.closed_and_empty()) co_return util::fail("accept returned None");
      continue;
    }
    if (!*taken) {
      shared_->pass_ended = true;
      co_return std::move(*taken);
    }
    if (!(*taken)->close_reason()) co_return std::move(*taken);
  }
}

void AcceptLine::receiving(std::optional<p2p::Connection> current) {
  std::lock_guard lock(shared_->mutex);
  shared_->current = std::move(current);
}

bool AcceptLine::was_replaced(const p2p::Connection& connection) const {
  std::lock_guard lock(shared_->mutex);
  return shared_->replaced_id != 0 && shared_->replaced_id == connection.stable_id();
}

asio::awaitable<bool> AcceptLine::replaces_current(Shared& shared, const p2p::Connection& next) {
  std::optional<p2p::Connection> current;
  {
    std::lock_guard lock(shared.mutex);
    current = shared.current;
  }
  if (!current || current->close_reason()) co_return false;
  const bool same_sender = current->remote_id() == next.remote_id();
  auto silent =
      co_await stopped_answering(*current, same_sender ? kSenderBackSilence : kOtherWaitsSilence);
  if (!silent) co_return false;
  {
    std::lock_guard lock(shared.mutex);
    // The transfer ended meanwhile: the new connection is just the next one.
    if (!shared.current || shared.current->stable_id() != current->stable_id()) co_return false;
    if (same_sender) {
      shared.replacement = next;
      shared.replaced_id = current->stable_id();
    }
  }
  if (same_sender) {
    log_sender_came_back(next.remote_id(), *silent);
  } else {
    log_line(fmt::format(
        "sender {} waits while the connection of sender {} has not answered for {:.1f}s; "
        "closing that one",
        next.remote_id().to_hex(), current->remote_id().to_hex(),
        std::chrono::duration<double>(*silent).count()));
  }
  // Closed after the new one is next in line: the loop that sees the old one end takes it.
  current->close(0, kCloseSessionEnd);
  co_return same_sender;
}

asio::awaitable<void> AcceptLine::take_all(std::shared_ptr<p2p::Endpoint> endpoint, bool lan_only,
                                           std::shared_ptr<Shared> shared) {
  for (;;) {
    auto next = co_await accept_handshaken(*endpoint, lan_only);
    if (!next) {
      shared->line.close();
      co_return;
    }
    if (!*next) {
      // Too many failed handshakes in a row end a pass of the loop, which then listens on.
      shared->line.push(std::move(*next));
      co_await shared->next_pass.pop();
      continue;
    }
    if (co_await replaces_current(*shared, **next)) continue;
    shared->line.push(std::move(*next));
  }
}

}  // namespace engine
