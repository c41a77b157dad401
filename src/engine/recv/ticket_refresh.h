// Two background tasks of the receive command: re-printing the ticket (and updating the room)
// when a gateway port mapping arrives late, and ending the receiver on Ctrl-C or a termination
// request.
#pragma once

#include <chrono>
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

// How long the exit on Ctrl-C with a room may take: the room's early close and the gateways'
// release of this process's port mappings share it.
inline constexpr std::chrono::seconds kInterruptExitLimit{5};

// Closes the room early and has the gateways forget this process's port mappings, side by side,
// and returns within kInterruptExitLimit whatever the service and the gateways do.
asio::awaitable<void> close_room_and_release_mappings(room::RoomHandle room);

// On Ctrl-C or SIGTERM every running receive is closed as cancelled by the receiver, so its sender
// hears of it at once. Then Ctrl-C with a room closes the room early and exits with status 0;
// otherwise the signal takes its default effect.
asio::awaitable<void> end_receiver_on_interrupt(std::optional<room::RoomHandle> room);

}  // namespace engine
