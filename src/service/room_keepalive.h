// The room keep-alive task of a long-running receiver with a fixed pairing code: keeps the room of
// that code in existence with the endpoint's current ticket, replacing it every 570 seconds.
#pragma once

#include <optional>
#include <string>

#include "service/client.h"
#include "service/keepalive_output.h"
#include "util/asio.h"
#include "util/error.h"

namespace service {

struct RoomKeepAliveInputs {
  TicketSource ticket;
  std::optional<std::string> rendezvous_url;
  std::string room_code;                        // normalised, 6 to 8 characters
  std::optional<std::string> known_room_token;  // of a room of this code that already exists
};

// The task itself, over the client built from the rendezvous URL (or the error of building it).
asio::awaitable<void> run_persistent_receiver_room(util::Result<ServiceClient> client,
                                                   RoomKeepAliveInputs inputs, KeepAliveOutput out);

}  // namespace service
