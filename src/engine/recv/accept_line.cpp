#include "engine/recv/accept_line.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "core/output.h"
#include "engine/close_reasons.h"
#include "engine/receive/silence_watch.h"
#include "engine/recv/receive_loops.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

constexpr auto kGonePing = 250ms;
// A connection in line is pinged every second; one that answers has been silent for less than
// this.
constexpr auto kAnswering = 2s;
// How soon the line is looked at again while nobody in it answers.
constexpr auto kLookAgain = 250ms;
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

asio::awaitable<std::optional<std::chrono::steady_clock::duration>> stopped_answering(
    const p2p::Connection& earlier, std::chrono::milliseconds limit) {
  earlier.keep_alive_every(kGonePing);
  co_await rt::sleep_for(limit);
  const auto silent = co_await earlier.silence();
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

void refuse_as_busy(const p2p::Connection& connection, std::string_view why) {
  log_line(fmt::format("receiver busy: {}; told sender {} to try again in {}s", why,
                       connection.remote_id().to_hex(), kBusyRetryAfter.count()));
  connection.close(0, receiver_busy_close_reason(kBusyRetryAfter));
}

struct AcceptLine::Shared {
  struct Waiting {
    p2p::Connection connection;
    std::unique_ptr<SilenceWatch> watch;
  };

  std::mutex mutex;
  std::optional<p2p::Connection> current;
  // A sender's new connection that takes the place of its current one: next before the line.
  std::optional<p2p::Connection> replacement;
  uint64_t replaced_id = 0;
  // The current connection came as such a replacement: a sender that is gone again at once
  // (crashing over and over) waits behind the others with its next one.
  bool current_replaces = false;
  std::deque<Waiting> line;
  // Connections in their handshake, or handshaken and not placed yet.
  size_t pending = 0;
  bool accept_ended = false;
  // Failed handshakes in a row; the one that reaches the limit ends the loop's pass, after the
  // connections already in line. Failures after it are counted in the next pass, so that the
  // loop's lines and the failures' lines keep their order.
  uint32_t failures = 0;
  std::optional<util::Error> pass_failure;
  bool pass_ended = false;
  std::vector<util::Error> later_failures;
  util::AsyncQueue<bool> wake;

  explicit Shared(asio::any_io_executor ex) : wake(ex) {}

  // Under the mutex.
  size_t waiting() {
    std::erase_if(line, [](const Waiting& w) { return w.connection.close_reason().has_value(); });
    return line.size() + pending;
  }
  // Under the mutex.
  void count_failure(util::Error error) {
    if (pass_ended) {
      later_failures.push_back(std::move(error));
      return;
    }
    ++failures;
    log_line(
        fmt::format("incoming QUIC handshake failed ({}/{}); keeping listener open for retry: {}",
                    failures, kMaxHandshakeFailures, error.chain()));
    if (failures < kMaxHandshakeFailures) return;
    failures = 0;
    pass_ended = true;
    pass_failure = std::move(error).context("too many incoming connection handshake failures");
  }
};

AcceptLine::AcceptLine(std::shared_ptr<p2p::Endpoint> endpoint, bool lan_only)
    : shared_(std::make_shared<Shared>(rt::Runtime::get().executor())),
      task_(rt::spawn_scoped(take_all(std::move(endpoint), lan_only, shared_))) {}

AcceptLine::~AcceptLine() = default;

asio::awaitable<util::Result<p2p::Connection>> AcceptLine::next() {
  for (;;) {
    // Dropped outside the mutex: a watch stops its pings when it goes.
    std::unique_ptr<SilenceWatch> taken_watch;
    std::vector<p2p::Connection> in_line;
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->pass_ended && !shared_->pass_failure) {
        shared_->pass_ended = false;
        for (auto& failure : std::exchange(shared_->later_failures, {}))
          shared_->count_failure(std::move(failure));
      }
      if (shared_->replacement) {
        p2p::Connection replacement = std::move(*shared_->replacement);
        shared_->replacement.reset();
        if (!replacement.close_reason()) {
          shared_->current = replacement;
          shared_->current_replaces = true;
          co_return replacement;
        }
      }
      std::erase_if(shared_->line, [](const Shared::Waiting& w) {
        return w.connection.close_reason().has_value();
      });
      for (const auto& w : shared_->line) in_line.push_back(w.connection);
      if (in_line.empty() && shared_->pass_failure) {
        util::Error failure = std::move(*shared_->pass_failure);
        shared_->pass_failure.reset();
        co_return util::fail(std::move(failure));
      }
      if (in_line.empty() && shared_->accept_ended) co_return util::fail("accept returned None");
    }
    // The first in line that still answers its pings; one that has not for a while (its sender
    // gone, or its path down for now) keeps its place but lets those behind it go first, until
    // it answers again or its watch lets it go.
    for (const auto& candidate : in_line) {
      if (co_await candidate.silence() >= kAnswering) continue;
      std::lock_guard lock(shared_->mutex);
      auto at = std::find_if(shared_->line.begin(), shared_->line.end(), [&](const auto& w) {
        return w.connection.stable_id() == candidate.stable_id();
      });
      if (at == shared_->line.end() || at->connection.close_reason()) continue;
      taken_watch = std::move(at->watch);
      shared_->line.erase(at);
      // Current from the moment it leaves the line: a sender that comes back just now finds
      // its earlier connection in one place or the other.
      shared_->current = candidate;
      shared_->current_replaces = false;
      co_return candidate;
    }
    if (!in_line.empty()) {
      co_await rt::sleep_for(kLookAgain);
      continue;
    }
    co_await shared_->wake.wait_ready();
    while (shared_->wake.try_pop()) {
    }
  }
}

void AcceptLine::finished() {
  std::lock_guard lock(shared_->mutex);
  shared_->current.reset();
}

bool AcceptLine::was_replaced(const p2p::Connection& connection) const {
  std::lock_guard lock(shared_->mutex);
  return shared_->replaced_id != 0 && shared_->replaced_id == connection.stable_id();
}

asio::awaitable<void> AcceptLine::place(p2p::Connection next, std::shared_ptr<Shared> shared) {
  const p2p::EndpointId sender = next.remote_id();
  auto of_sender = [&](const p2p::Connection& c) {
    return c.remote_id() == sender && !c.close_reason();
  };
  // The sender's earlier connection, being received on or waiting in line.
  std::optional<p2p::Connection> earlier;
  {
    std::lock_guard lock(shared->mutex);
    if (shared->current && of_sender(*shared->current)) earlier = shared->current;
    for (const auto& w : shared->line) {
      if (earlier) break;
      if (of_sender(w.connection)) earlier = w.connection;
    }
  }
  if (earlier) {
    if (auto silent = co_await stopped_answering(*earlier)) {
      // Meanwhile the earlier one may have left the line to be received on, or its transfer may
      // have ended: the new one takes its place wherever it is now, or is just the next one.
      bool taken = false;
      std::unique_ptr<SilenceWatch> old_watch;
      {
        std::lock_guard lock(shared->mutex);
        if (shared->current && shared->current->stable_id() == earlier->stable_id()) {
          if (shared->current_replaces) {
            shared->line.push_back({next, std::make_unique<SilenceWatch>(next)});
          } else {
            shared->replacement = next;
          }
          shared->replaced_id = earlier->stable_id();
          taken = true;
        }
        for (auto& w : shared->line) {
          if (taken) break;
          if (w.connection.stable_id() != earlier->stable_id()) continue;
          old_watch = std::move(w.watch);
          w.connection = next;
          w.watch = std::make_unique<SilenceWatch>(next);
          taken = true;
        }
      }
      if (taken) {
        log_sender_came_back(sender, *silent);
        // Closed once the new one has its place: the loop that sees the old one end takes it.
        earlier->close(0, kCloseReceiverSenderReturned);
        co_return;
      }
    }
  }
  std::lock_guard lock(shared->mutex);
  shared->line.push_back({next, std::make_unique<SilenceWatch>(next)});
}

asio::awaitable<void> AcceptLine::admit(p2p::Incoming incoming, std::shared_ptr<Shared> shared) {
  bool full = false;
  {
    std::lock_guard lock(shared->mutex);
    full = shared->waiting() >= kMaxWaitingConnections;
    if (!full) ++shared->pending;
  }
  if (full) {
    auto connection = co_await incoming.handshake();
    if (connection) {
      refuse_as_busy(*connection,
                     fmt::format("{} connections wait in line", kMaxWaitingConnections));
    }
    co_return;
  }
  // Counts the connection as pending until it is placed, however this task ends.
  struct PendingPlace {
    std::shared_ptr<Shared> shared;
    ~PendingPlace() {
      {
        std::lock_guard lock(shared->mutex);
        --shared->pending;
      }
      shared->wake.push(true);
    }
  } pending{shared};
  auto connection = co_await incoming.handshake();
  if (!connection) {
    std::lock_guard lock(shared->mutex);
    // The endpoint's close fails every handshake still running; those are no peer's failure.
    if (!shared->accept_ended) shared->count_failure(std::move(connection.error()));
    co_return;
  }
  {
    std::lock_guard lock(shared->mutex);
    if (!shared->pass_ended) shared->failures = 0;
  }
  co_await place(std::move(*connection), shared);
}

asio::awaitable<void> AcceptLine::take_all(std::shared_ptr<p2p::Endpoint> endpoint, bool lan_only,
                                           std::shared_ptr<Shared> shared) {
  std::vector<rt::TaskHandle> admitting;
  for (;;) {
    auto incoming = co_await accept_next(*endpoint, lan_only);
    if (!incoming) {
      {
        std::lock_guard lock(shared->mutex);
        shared->accept_ended = true;
      }
      shared->wake.push(true);
      co_return;
    }
    std::erase_if(admitting, [](const rt::TaskHandle& t) { return t.finished(); });
    admitting.push_back(rt::spawn_scoped(admit(std::move(*incoming), shared)));
  }
}

}  // namespace engine
