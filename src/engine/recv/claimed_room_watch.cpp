#include "engine/recv/claimed_room_watch.h"

#include <algorithm>
#include <chrono>

namespace engine {
namespace {

using namespace std::chrono_literals;

// A room's life; the service may end it sooner.
constexpr auto kRoomLifetime = 600s;
constexpr auto kLookInterval = 5s;

asio::awaitable<void> watch(room::RoomHandle room,
                            std::shared_ptr<util::AsyncQueue<util::Error>> ended) {
  const auto deadline = std::chrono::steady_clock::now() + kRoomLifetime;
  const std::string context = "no sender connected before room " + room.code + " ended";
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      ended->push(util::Error("the room's 10 minutes have passed").context(context));
      co_return;
    }
    co_await rt::sleep_for(std::min<std::chrono::steady_clock::duration>(kLookInterval, left));
    auto ticket = co_await room.client.fetch(room.code);
    // Only the service's word that the room is gone counts; an unreachable service proves
    // nothing about the sender.
    if (!ticket && ticket.error().chain().find("not found or expired") != std::string::npos) {
      ended->push(std::move(ticket.error()).context(context));
      co_return;
    }
  }
}

}  // namespace

rt::TaskHandle watch_claimed_room(room::RoomHandle room,
                                  std::shared_ptr<util::AsyncQueue<util::Error>> ended) {
  return rt::spawn_scoped(watch(std::move(room), std::move(ended)));
}

}  // namespace engine
