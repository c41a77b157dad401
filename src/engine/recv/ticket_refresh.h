// Two background tasks of the receive command: re-printing the ticket (and updating the room)
// when a gateway port mapping arrives late, and closing the room early on Ctrl-C.
#pragma once

#include <memory>
#include <optional>

#include "p2p/endpoint.h"
#include "service/room_client.h"
#include "util/asio.h"

namespace engine {

// The port mapper's name in the receive command's notes.
inline constexpr const char* kPortMapperName = "portmapper";

asio::awaitable<void> refresh_ticket_on_port_mapping(std::shared_ptr<p2p::Endpoint> endpoint,
                                                     std::optional<room::RoomHandle> room,
                                                     uint16_t bind_port);

asio::awaitable<void> close_room_on_interrupt(room::RoomHandle room);

}  // namespace engine
