#include "engine/receive/silence_watch.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/output.h"
#include "engine/close_reasons.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

constexpr auto kLook = 500ms;

asio::awaitable<void> watch(p2p::Connection connection) {
  connection.keep_alive_every(kSilenceWatchPing);
  // Only the silence since the pings began counts: a connection that waited in line had no
  // reason to send anything before, and its sender answers the first ping.
  const auto pinged_since = std::chrono::steady_clock::now();
  for (;;) {
    co_await rt::sleep_for(kLook);
    if (connection.close_reason()) co_return;
    const auto silent =
        std::min(co_await connection.silence(), std::chrono::steady_clock::now() - pinged_since);
    if (silent < kSilentBeforeApproval) continue;
    log_line(fmt::format(
        "sender {} stopped answering before its transfer was approved ({:.1f}s without a "
        "packet); closing its connection",
        connection.remote_id().to_hex(), std::chrono::duration<double>(silent).count()));
    connection.close(0, kCloseReceiverSenderSilent);
    co_return;
  }
}

}  // namespace

SilenceWatch::SilenceWatch(p2p::Connection connection)
    : connection_(std::move(connection)), task_(rt::spawn_scoped(watch(connection_))) {}

SilenceWatch::~SilenceWatch() {
  stop();
}

void SilenceWatch::stop() {
  if (stopped_) return;
  stopped_ = true;
  task_.abort();
  if (!connection_.close_reason()) connection_.keep_alive_every(std::chrono::milliseconds(0));
}

}  // namespace engine
