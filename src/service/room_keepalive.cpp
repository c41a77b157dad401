#include "service/room_keepalive.h"

#include "service/room_client.h"
#include "service/settings.h"

namespace service {

asio::awaitable<void> run_persistent_receiver_room(util::Result<ServiceClient> client,
                                                   RoomKeepAliveInputs in, KeepAliveOutput out) {
  if (!client) {
    out.log("WARNING: persistent receive room is unavailable: " + client.error().chain());
    co_return;
  }
  room::RoomClient rooms(*client);
  Clock& clock = client->clock();
  const std::string& code = in.room_code;
  std::optional<std::string> known = std::move(in.known_room_token);
  while (true) {
    std::string ticket = in.ticket();
    if (known) {
      std::string token = *std::exchange(known, std::nullopt);
      auto published = co_await rooms.update(code, token, ticket);
      if (published) {
        out.raw("REMOTE_ROOM_TOKEN\t" + token);
        co_await clock.sleep(kRoomReplacePeriod);
        co_await rooms.close(code, token);
        continue;
      }
      out.log("persistent receive room token expired; recreating room " + code);
    }
    auto created = co_await rooms.create_empty(code);
    if (!created) {
      out.log("WARNING: could not create persistent receive room " + code + ": " +
              created.error().chain());
      co_await clock.sleep(kRoomRetryDelay);
      continue;
    }
    std::string token = created->edit_token;
    auto published = co_await rooms.update(code, token, ticket);
    if (!published) {
      co_await rooms.close(code, token);
      out.log("WARNING: could not publish persistent receive room " + code + ": " +
              published.error().chain());
      co_await clock.sleep(kRoomRetryDelay);
      continue;
    }
    out.raw("REMOTE_ROOM_TOKEN\t" + token);
    out.log("persistent receive room " + code + " is online");
    co_await clock.sleep(kRoomReplacePeriod);
    co_await rooms.close(code, token);
  }
}

}  // namespace service
