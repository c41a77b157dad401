/*
 * Keeps a process-wide map of connections keyed by their stable id. A LiveReceive adds its entry
 * when built and removes it when destroyed, while cancel_live_receives closes the entries still
 * open. One mutex guards the map and is released before anything is awaited.
 */
#include "engine/receive/live_receives.h"

#include <map>
#include <mutex>
#include <vector>

#include "engine/close_reasons.h"
#include "util/runtime.h"

namespace engine {
namespace {

using namespace asio::experimental::awaitable_operators;

std::mutex& live_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<uint64_t, p2p::Connection>& live_connections() {
  // Never deleted, so the map is not destroyed with the other statics at exit.
  static auto* connections = new std::map<uint64_t, p2p::Connection>();
  return *connections;
}

}  // namespace

LiveReceive::LiveReceive(p2p::Connection connection) : id_(connection.stable_id()) {
  std::lock_guard lock(live_mutex());
  live_connections().insert_or_assign(id_, std::move(connection));
}

LiveReceive::~LiveReceive() {
  std::lock_guard lock(live_mutex());
  live_connections().erase(id_);
}

asio::awaitable<size_t> cancel_live_receives(std::chrono::steady_clock::duration limit) {
  std::vector<p2p::Connection> closed;
  {
    std::lock_guard lock(live_mutex());
    for (const auto& [id, connection] : live_connections()) {
      if (connection.close_reason()) continue;
      connection.close(0, kCloseReceiverCancelled);
      closed.push_back(connection);
    }
  }
  // A connection counts as closed once its close packet has been sent.
  const auto until = std::chrono::steady_clock::now() + limit;
  // The waits share one deadline: with a limit of 2 s and 1.5 s spent on the first connection, the
  // second gets 0.5 s.
  for (const auto& connection : closed) {
    co_await (connection.closed() || rt::sleep_for(until - std::chrono::steady_clock::now()));
  }
  co_return closed.size();
}

}  // namespace engine
